#include "modify/WebpEncoder.h"

#include <webp/encode.h>

namespace tuji {
namespace {

// The encoder's picture and output buffer, each freed with its own call.
struct WebpPicture {
    WebPPicture picture;
    bool ready = WebPPictureInit(&picture) != 0;
    ~WebpPicture() { WebPPictureFree(&picture); }
};
struct WebpOutput {
    WebPMemoryWriter writer;
    WebpOutput() { WebPMemoryWriterInit(&writer); }
    ~WebpOutput() { WebPMemoryWriterClear(&writer); }
};

constexpr int kMaxWebpSide = WEBP_MAX_DIMENSION;

} // namespace

std::string EncodeWebp(const QImage& image, int quality) {
    if (image.isNull() || image.width() > kMaxWebpSide || image.height() > kMaxWebpSide) return {};
    WebPConfig config;
    if (!WebPConfigInit(&config)) return {};
    config.quality = static_cast<float>(quality < 1 ? 1 : quality > 100 ? 100 : quality);
    // A picture with see-through pixels keeps them; an opaque one gets no
    // alpha plane at all. QImage's 32-bit words lie as B, G, R, A in memory.
    const bool alpha = image.hasAlphaChannel();
    const QImage source =
        image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    WebpPicture picture;
    if (!picture.ready) return {};
    picture.picture.use_argb = 0;
    picture.picture.width = source.width();
    picture.picture.height = source.height();
    const int stride = static_cast<int>(source.bytesPerLine());
    const int imported = alpha
                             ? WebPPictureImportBGRA(&picture.picture, source.constBits(), stride)
                             : WebPPictureImportBGRX(&picture.picture, source.constBits(), stride);
    if (!imported) return {};
    WebpOutput output;
    picture.picture.writer = WebPMemoryWrite;
    picture.picture.custom_ptr = &output.writer;
    if (!WebPEncode(&config, &picture.picture)) return {};
    return std::string(reinterpret_cast<const char*>(output.writer.mem), output.writer.size);
}

std::string EncodeWebpYuv420(const Yuv420Planes& planes, int quality) {
    if (planes.width <= 0 || planes.height <= 0 || planes.width > kMaxWebpSide ||
        planes.height > kMaxWebpSide)
        return {};
    WebPConfig config;
    if (!WebPConfigInit(&config)) return {};
    config.quality = static_cast<float>(quality < 1 ? 1 : quality > 100 ? 100 : quality);
    WebpPicture picture;
    if (!picture.ready) return {};
    // The encoder reads the planes where they are; nothing of them is freed
    // by WebPPictureFree, which only frees what the picture allocated.
    WebPPicture& p = picture.picture;
    p.use_argb = 0;
    p.colorspace = WEBP_YUV420;
    p.width = planes.width;
    p.height = planes.height;
    p.y = const_cast<uint8_t*>(planes.y.data());
    p.u = const_cast<uint8_t*>(planes.u.data());
    p.v = const_cast<uint8_t*>(planes.v.data());
    p.y_stride = planes.width;
    p.uv_stride = (planes.width + 1) / 2;
    WebpOutput output;
    p.writer = WebPMemoryWrite;
    p.custom_ptr = &output.writer;
    if (!WebPEncode(&config, &p)) return {};
    return std::string(reinterpret_cast<const char*>(output.writer.mem), output.writer.size);
}

} // namespace tuji
