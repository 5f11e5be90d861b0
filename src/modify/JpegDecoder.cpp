#include "modify/JpegDecoder.h"

#include <QColorSpace>
#include <QTransform>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>

namespace tuji {
namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return:
// it jumps back to the step that started the work. The steps below hold no
// C++ object with a destructor between setjmp and the libjpeg calls.
struct ErrorTrap {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    bool cutShort; // the data ended inside the image
};

[[noreturn]] void OnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorTrap*>(info->err)->jump, 1);
}

// Warnings are not failures (other tools show such files), except the two
// that say the image data stopped before the picture was complete: the end
// of the file, or the end marker where more data was due. Corrupt data in
// the middle (a restart marker too early) is decoded as other tools do.
void OnMessage(j_common_ptr info, int level) {
    if (level >= 0 || !info->is_decompressor) return;
    auto* trap = reinterpret_cast<ErrorTrap*>(info->err);
    const int code = info->err->msg_code;
    const auto* decompression = reinterpret_cast<j_decompress_ptr>(info);
    if (code == JWRN_JPEG_EOF || (code == JWRN_HIT_MARKER && decompression->unread_marker == 0xD9))
        trap->cutShort = true;
}

// One decompression, destroyed with its profile buffer whatever happens.
struct Decompression {
    jpeg_decompress_struct info;
    ErrorTrap trap;
    bool created = false;
    JOCTET* profile = nullptr;
    unsigned int profileLength = 0;

    Decompression() {
        std::memset(&info, 0, sizeof info);
        std::memset(&trap, 0, sizeof trap);
    }
    ~Decompression() {
        if (created) jpeg_destroy_decompress(&info);
        std::free(profile);
    }
    Decompression(const Decompression&) = delete;
    Decompression& operator=(const Decompression&) = delete;
};

// Reads the header (keeping the EXIF and ICC markers) and, with `scale` > 0,
// fixes the output at scale/8 of the size in the colour space the pixels
// are read in.
bool StartDecompression(Decompression& d, const unsigned char* data, unsigned long size,
                        int scale) {
    d.info.err = jpeg_std_error(&d.trap.manager);
    d.trap.manager.error_exit = OnError;
    d.trap.manager.emit_message = OnMessage;
    if (setjmp(d.trap.jump)) return false;
    jpeg_create_decompress(&d.info);
    d.created = true;
    jpeg_mem_src(&d.info, data, size);
    jpeg_save_markers(&d.info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&d.info, JPEG_APP0 + 2, 0xFFFF);
    if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK) return false;
    if (scale <= 0) return true;
    if (!jpeg_read_icc_profile(&d.info, &d.profile, &d.profileLength)) {
        d.profile = nullptr;
        d.profileLength = 0;
    }
    const bool cmyk = d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK;
    d.info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    d.info.scale_num = static_cast<unsigned>(scale);
    d.info.scale_denom = 8;
    d.info.dct_method = JDCT_ISLOW;
    jpeg_calc_output_dimensions(&d.info);
    return true;
}

// Decodes every row into the rows of a 4-byte-per-pixel buffer.
bool ReadRows(Decompression& d, unsigned char* pixels, std::ptrdiff_t stride) {
    if (setjmp(d.trap.jump)) return false;
    if (!jpeg_start_decompress(&d.info)) return false;
    while (d.info.output_scanline < d.info.output_height) {
        JSAMPROW row = pixels + stride * static_cast<std::ptrdiff_t>(d.info.output_scanline);
        if (jpeg_read_scanlines(&d.info, &row, 1) != 1) return false;
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

// Reads the full-range Y, Cb and Cr rows as coded (no upsampling) into the
// planes, turned into video range on the way. libjpeg delivers 16 luma and 8
// chroma rows of whole blocks at a time.
bool ReadRawRows(Decompression& d, Yuv420Planes& planes, std::uint8_t* scratch,
                 size_t scratchStride, const std::uint8_t* lumaRange,
                 const std::uint8_t* chromaRange) {
    if (setjmp(d.trap.jump)) return false;
    d.info.out_color_space = JCS_YCbCr;
    d.info.raw_data_out = TRUE;
    d.info.do_fancy_upsampling = FALSE;
    if (!jpeg_start_decompress(&d.info)) return false;
    JSAMPROW rows[3][16];
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 16; ++r)
            rows[c][r] =
                scratch + (static_cast<size_t>(c) * 16 + static_cast<size_t>(r)) * scratchStride;
    JSAMPARRAY planesOut[3] = {rows[0], rows[1], rows[2]};
    const size_t chromaWidth = static_cast<size_t>(planes.width + 1) / 2;
    const size_t chromaHeight = static_cast<size_t>(planes.height + 1) / 2;
    while (d.info.output_scanline < d.info.output_height) {
        const size_t top = d.info.output_scanline;
        if (jpeg_read_raw_data(&d.info, planesOut, 16) == 0) return false;
        for (size_t r = 0; r < 16 && top + r < static_cast<size_t>(planes.height); ++r) {
            std::uint8_t* out = planes.y.data() + (top + r) * static_cast<size_t>(planes.width);
            for (int x = 0; x < planes.width; ++x)
                out[x] = lumaRange[rows[0][r][x]];
        }
        for (size_t r = 0; r < 8 && top / 2 + r < chromaHeight; ++r) {
            const size_t at = (top / 2 + r) * chromaWidth;
            for (size_t x = 0; x < chromaWidth; ++x) {
                planes.u[at + x] = chromaRange[rows[1][r][x]];
                planes.v[at + x] = chromaRange[rows[2][r][x]];
            }
        }
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

// CMYK as libjpeg delivers it, into opaque RGB. Photoshop's files (with the
// Adobe marker) store the inks inverted.
void CmykRowsToRgb(QImage& image, bool inverted) {
    for (int y = 0; y < image.height(); ++y) {
        unsigned char* p = image.scanLine(y);
        auto* out = reinterpret_cast<QRgb*>(p);
        for (int x = 0; x < image.width(); ++x, p += 4) {
            int c = p[0], m = p[1], yellow = p[2], k = p[3];
            if (!inverted) {
                c = 255 - c;
                m = 255 - m;
                yellow = 255 - yellow;
                k = 255 - k;
            }
            out[x] = qRgb(c * k / 255, m * k / 255, yellow * k / 255);
        }
    }
}

std::uint32_t Read32(const unsigned char* p, bool big) {
    return big ? (std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
                  p[3])
               : (std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 |
                  p[0]);
}
unsigned Read16(const unsigned char* p, bool big) {
    return big ? (unsigned(p[0]) << 8 | p[1]) : (unsigned(p[1]) << 8 | p[0]);
}

// Tag 0x0112 of the first IFD of an "Exif\0\0" APP1 segment.
int ExifOrientation(const jpeg_decompress_struct& info) {
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next) {
        if (m->marker != JPEG_APP0 + 1 || m->data_length < 14 ||
            std::memcmp(m->data, "Exif\0\0", 6) != 0)
            continue;
        const unsigned char* tiff = m->data + 6;
        const std::uint32_t length = m->data_length - 6;
        const bool big = tiff[0] == 'M' && tiff[1] == 'M';
        if (!big && !(tiff[0] == 'I' && tiff[1] == 'I')) continue;
        const std::uint32_t ifd = Read32(tiff + 4, big);
        if (ifd > length - 2) continue;
        const unsigned entries = Read16(tiff + ifd, big);
        for (unsigned i = 0; i < entries; ++i) {
            const std::uint32_t at = ifd + 2 + i * 12;
            if (at > length - 12) break;
            if (Read16(tiff + at, big) != 0x0112 || Read16(tiff + at + 2, big) != 3) continue;
            const int value = static_cast<int>(Read16(tiff + at + 8, big));
            return value >= 1 && value <= 8 ? value : 1;
        }
    }
    return 1;
}

// Inside a JPEG's entropy-coded data every 0xFF is followed by 0x00 or a
// restart marker, so an end marker after the first scan header is the real
// end.
bool HasEndMarker(std::string_view bytes) {
    const size_t scan = bytes.find("\xFF\xDA");
    return scan != std::string_view::npos &&
           bytes.find("\xFF\xD9", scan + 2) != std::string_view::npos;
}

// A file that lacks only its end marker gets one in `storage`; one cut inside
// its data then still ends early and is refused. Entropy-coded data never
// ends in a lone 0xFF: such a file was cut, and gives nothing.
std::optional<std::string_view> CompletedJpeg(std::string_view bytes, std::string& storage) {
    if (HasEndMarker(bytes)) return bytes;
    if (bytes.empty() || static_cast<unsigned char>(bytes.back()) == 0xFF) return std::nullopt;
    storage.reserve(bytes.size() + 2);
    storage.append(bytes);
    storage.append("\xFF\xD9");
    return std::string_view(storage);
}

const unsigned char* Data(std::string_view bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

} // namespace

JpegHeader ReadJpegHeader(std::string_view bytes) {
    JpegHeader header;
    Decompression d;
    if (!StartDecompression(d, Data(bytes), bytes.size(), 0)) return header;
    header.stored =
        QSize(static_cast<int>(d.info.image_width), static_cast<int>(d.info.image_height));
    header.orientation = ExifOrientation(d.info);
    header.valid = !header.stored.isEmpty();
    return header;
}

QSize OrientedSize(QSize size, int orientation) {
    return orientation >= 5 && orientation <= 8 ? size.transposed() : size;
}

QImage ApplyOrientation(const QImage& image, int orientation) {
    switch (orientation) {
    case 2:
        return image.mirrored(true, false);
    case 3:
        return image.transformed(QTransform().rotate(180));
    case 4:
        return image.mirrored(false, true);
    case 5: // mirrored along the main diagonal
        return image.transformed(QTransform().rotate(90)).mirrored(true, false);
    case 6:
        return image.transformed(QTransform().rotate(90));
    case 7:
        return image.transformed(QTransform().rotate(270)).mirrored(true, false);
    case 8:
        return image.transformed(QTransform().rotate(270));
    default:
        return image;
    }
}

QImage DecodeJpeg(std::string_view bytes, QSize atLeast, qint64 limitBytes) {
    std::string completed;
    const std::optional<std::string_view> whole = CompletedJpeg(bytes, completed);
    if (!whole) return {};
    bytes = *whole;
    const JpegHeader header = ReadJpegHeader(bytes);
    if (!header.valid) return {};
    int scale = 8;
    if (atLeast.isValid() && !atLeast.isEmpty()) {
        const QSize stored = OrientedSize(atLeast, header.orientation);
        const auto fits = [&](int n) {
            return (static_cast<qint64>(header.stored.width()) * n + 7) / 8 >= stored.width() &&
                   (static_cast<qint64>(header.stored.height()) * n + 7) / 8 >= stored.height();
        };
        for (int n : {1, 2, 4})
            if (fits(n)) {
                scale = n;
                break;
            }
    }
    Decompression d;
    if (!StartDecompression(d, Data(bytes), bytes.size(), scale)) return {};
    const qint64 width = d.info.output_width;
    const qint64 height = d.info.output_height;
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535) return {};
    if (limitBytes > 0 && width * height * 4 > limitBytes) return {};
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    if (image.isNull()) return {};
    if (!ReadRows(d, image.bits(), image.bytesPerLine()) || d.trap.cutShort) return {};
    if (d.info.out_color_space == JCS_CMYK) {
        CmykRowsToRgb(image, d.info.saw_Adobe_marker);
    } else if (d.profile && d.profileLength >= 20 && std::memcmp(d.profile + 16, "RGB ", 4) == 0) {
        // Only an RGB profile describes the RGB pixels; a grey one would not.
        image.setColorSpace(QColorSpace::fromIccProfile(QByteArray(
            reinterpret_cast<const char*>(d.profile), static_cast<qsizetype>(d.profileLength))));
    }
    if (d.info.density_unit == 1 || d.info.density_unit == 2) {
        const double perMetre = d.info.density_unit == 1 ? 100.0 / 2.54 : 100.0;
        if (d.info.X_density > 0)
            image.setDotsPerMeterX(static_cast<int>(d.info.X_density * perMetre + 0.5));
        if (d.info.Y_density > 0)
            image.setDotsPerMeterY(static_cast<int>(d.info.Y_density * perMetre + 0.5));
    }
    return ApplyOrientation(image, header.orientation);
}

bool DecodeJpegYuv420(std::string_view bytes, qint64 limitBytes, Yuv420Planes* planes) {
    std::string completed;
    const std::optional<std::string_view> whole = CompletedJpeg(bytes, completed);
    if (!whole) return false;
    bytes = *whole;
    Decompression d;
    if (!StartDecompression(d, Data(bytes), bytes.size(), 0)) return false;
    const jpeg_decompress_struct& info = d.info;
    if (info.jpeg_color_space != JCS_YCbCr || info.num_components != 3 ||
        info.comp_info[0].h_samp_factor != 2 || info.comp_info[0].v_samp_factor != 2 ||
        info.comp_info[1].h_samp_factor != 1 || info.comp_info[1].v_samp_factor != 1 ||
        info.comp_info[2].h_samp_factor != 1 || info.comp_info[2].v_samp_factor != 1 ||
        ExifOrientation(info) != 1)
        return false;
    const qint64 width = info.image_width;
    const qint64 height = info.image_height;
    if (width <= 0 || height <= 0 || width > 16383 || height > 16383) return false;
    if (limitBytes > 0 && width * height * 4 > limitBytes) return false;
    // Full range to video range, rounded: 0..255 -> 16..235 and 16..240.
    std::uint8_t lumaRange[256], chromaRange[256];
    for (int i = 0; i < 256; ++i) {
        lumaRange[i] = static_cast<std::uint8_t>(16 + (i * 219 + 127) / 255);
        chromaRange[i] =
            static_cast<std::uint8_t>(128 + ((i - 128) * 224 + (i >= 128 ? 127 : -127)) / 255);
    }
    planes->width = static_cast<int>(width);
    planes->height = static_cast<int>(height);
    const size_t chroma =
        static_cast<size_t>((width + 1) / 2) * static_cast<size_t>((height + 1) / 2);
    planes->y.assign(static_cast<size_t>(width * height), 0);
    planes->u.assign(chroma, 128);
    planes->v.assign(chroma, 128);
    // Whole blocks: libjpeg writes up to the next multiple of 16 (luma).
    const size_t scratchStride = static_cast<size_t>((width + 15) / 16 * 16);
    std::vector<std::uint8_t> scratch(scratchStride * 16 * 3);
    if (!ReadRawRows(d, *planes, scratch.data(), scratchStride, lumaRange, chromaRange) ||
        d.trap.cutShort)
        return false;
    return true;
}

} // namespace tuji
