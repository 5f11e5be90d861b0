// The image modification job as the page runs it, without its window: the
// same ModifyJob over a folder of photos, writing over the sources.
//
//   bench_ImageModify photos DIR COUNT      COUNT photos of 1920 x 1080 (JPEG q 90)
//   bench_ImageModify logo FILE.png         an opaque 200 x 80 PNG logo
//   bench_ImageModify run TASK DIR [LOGO]   TASK: scale | scale-text | tiff | gif | png |
//                                           webp | logo
//
// bench/image-modify.sh times it beside its peers.

#include "modify/ImageCodecs.h"
#include "modify/ModifyJob.h"
#include "text/Encoding.h"

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

using namespace tuji;

namespace {

// Smooth shapes, gradients and sensor-like noise: compresses like a photo.
QImage Photo(int index) {
    // Seeding from the index makes each photo the same from run to run but different from its
    // neighbours: index 1 seeds 7920 and index 2 seeds 15839.
    std::mt19937 random(static_cast<unsigned>(index) * 7919u + 1u);
    QImage image(1920, 1080, QImage::Format_RGB32);
    QLinearGradient sky(0, 0, 0, 1080);
    sky.setColorAt(0, QColor::fromHsv(static_cast<int>(random() % 360), 90, 230));
    sky.setColorAt(1, QColor::fromHsv(static_cast<int>(random() % 360), 160, 90));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(image.rect(), sky);
    // Forty translucent ellipses (alpha 150), 40 to 639 pixels wide and 40 to 439 high, are
    // centred on random points, so some of them spill over the edges.
    for (int i = 0; i < 40; ++i) {
        QColor colour =
            QColor::fromHsv(static_cast<int>(random() % 360), static_cast<int>(random() % 200 + 40),
                            static_cast<int>(random() % 200 + 40), 150);
        painter.setBrush(colour);
        painter.setPen(Qt::NoPen);
        const int w = static_cast<int>(random() % 600 + 40),
                  h = static_cast<int>(random() % 400 + 40);
        painter.drawEllipse(static_cast<int>(random() % 1920) - w / 2,
                            static_cast<int>(random() % 1080) - h / 2, w, h);
    }
    // The painter is ended before the loop below writes pixels straight through scanLine.
    painter.end();
    // The noise has a standard deviation of 6. The same amount goes onto all three channels and is
    // clamped, so a red of 252 with n = 9 becomes 255 and with n = -9 becomes 243.
    std::normal_distribution<double> noise(0, 6);
    for (int y = 0; y < image.height(); ++y) {
        // With Format_RGB32 each pixel is one QRgb, so a scan line can be used as an array of
        // width() values.
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = static_cast<int>(noise(random));
            auto clamp = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
            row[x] =
                qRgb(clamp(qRed(row[x]) + n), clamp(qGreen(row[x]) + n), clamp(qBlue(row[x]) + n));
        }
    }
    return image;
}

int MakePhotos(const char* dir, int count) {
    QDir().mkpath(dir);
    for (int i = 1; i <= count; ++i) {
        // Names are padded to at least four digits (photo0001.jpg, photo0002.jpg, ...), so they
        // also match the *.jpg filter that Run hands the job.
        QImageWriter writer(QString("%1/photo%2.jpg").arg(dir).arg(i, 4, 10, QChar('0')), "jpeg");
        writer.setQuality(90);
        // Stops at the first failed write and returns 1; the photos already written stay.
        if (!writer.write(Photo(i))) return 1;
    }
    return 0;
}

int MakeLogo(const char* path) {
    // RGB32 has no alpha channel, so the logo is fully opaque.
    QImage logo(200, 80, QImage::Format_RGB32);
    logo.fill(QColor(20, 60, 140));
    QPainter painter(&logo);
    painter.setPen(Qt::white);
    painter.setFont(QFont("DejaVu Sans", 28, QFont::Bold));
    painter.drawText(logo.rect(), Qt::AlignCenter, "tuji");
    painter.end();
    return logo.save(path, "png") ? 0 : 1;
}

int Run(const char* task, const char* dir, const char* logo) {
    ModifyJobSettings settings;
    ResizeSettings& resize = settings.resize;
    WatermarkSettings& marks = settings.watermarks;
    // Each task switches on only the settings it needs; everything else keeps the defaults of
    // ModifyJobSettings.
    if (!std::strcmp(task, "scale")) {
        resize.scaleOn = true;
    } else if (!std::strcmp(task, "scale-text")) {
        resize.scaleOn = true;
        marks.textOn = true;
        marks.text = T("岚舟图集 #年-#月-#日");
        marks.style.fontName = "DejaVu Sans";
        marks.style.fontSize = 20;
        marks.style.backColour = kTransparentValue;
        marks.position = kBottomRight;
    } else if (!std::strcmp(task, "tiff") || !std::strcmp(task, "gif") ||
               !std::strcmp(task, "png") || !std::strcmp(task, "webp")) {
        resize.convertOn = true;
        // The items of 组合框保存格式: BMP, JPG, GIF, TIFF, PNG, WEBP.
        const char* items[] = {"bmp", "jpg", "gif", "tiff", "png", "webp"};
        // targetItem becomes the index of the matching format, e.g. "tiff" gives 3.
        for (int i = 0; i < 6; ++i)
            if (!std::strcmp(task, items[i])) resize.targetItem = i;
        resize.quality = 75;
    } else if (!std::strcmp(task, "logo") && logo) {
        marks.imageOn = true;
        marks.imageFile = FromQString(QString::fromLocal8Bit(logo));
        marks.position = kTopLeft;
    } else {
        std::fprintf(stderr, "unknown task %s\n", task);
        return 2;
    }
    ModifyJobHooks hooks;
    hooks.typeFilter = [] { return std::string("*.jpg"); };
    // There is no window to keep responsive, so the event hook does nothing.
    hooks.processEvents = [] {};
    StartImageCodecs();
    ModifyJob job(settings, hooks);
    job.Run(FromQString(QString::fromLocal8Bit(dir)), ListingMode::FileSystemObject);
    std::printf("%d %d\n", job.processed(), job.succeeded());
    // Exits 0 only when every processed file succeeded; a folder with no matching files also gives
    // 0 0 and exit 0.
    return job.succeeded() == job.processed() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    // The platform must be set before QGuiApplication is constructed, because it picks the
    // platform plugin then; offscreen lets QPainter and fonts work without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 4 && !std::strcmp(argv[1], "photos"))
        return MakePhotos(argv[2], std::atoi(argv[3]));
    if (argc == 3 && !std::strcmp(argv[1], "logo")) return MakeLogo(argv[2]);
    if ((argc == 4 || argc == 5) && !std::strcmp(argv[1], "run"))
        return Run(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
    std::fprintf(stderr, "usage: see the top of bench/ImageModify.cpp\n");
    return 2;
}
