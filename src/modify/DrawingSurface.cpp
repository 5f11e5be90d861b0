/*
 * Keeps one off-screen QImage canvas. Reset or Load fills it, DrawPicture, DrawPictureKeyed and
 * DrawTextLine paint onto it, and TakeContents hands it back; text uses the font made by
 * SetTextStyle. While loaded, the canvas is tagged 96 dpi so point sizes give fixed pixel sizes.
 * The picture's own resolution, saved by Reset or Load, is put back on the way out.
 */
#include "modify/DrawingSurface.h"

#include "text/Encoding.h"

#include <QFontMetrics>
#include <QPainter>
#include <utility>

namespace tuji {

// The low byte is red and the third byte blue, so 0x0000FF gives pure red and 0xFF0000 pure blue.
QColor QColorOfColour(Colour colour) {
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

QFont FontOfStyle(const TextStyle& style) {
    QFont font(ToQString(style.fontName));
    // A size of zero or below keeps the font's default size.
    if (style.fontSize > 0) font.setPointSizeF(style.fontSize);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setStrikeOut(style.strikeOut);
    font.setUnderline(style.underline);
    return font;
}

namespace {

// 96 dots per inch: the resolution the style's point sizes are meant for
// (11.25 points = 15 pixels).
constexpr int kDrawingDotsPerMetre = 3780;

void SetDrawingResolution(QImage& image) {
    image.setDotsPerMeterX(kDrawingDotsPerMetre);
    image.setDotsPerMeterY(kDrawingDotsPerMetre);
}

} // namespace

void DrawingSurface::Reset(QSize size) {
    // A zero or negative size still gives a 1 by 1 canvas.
    canvas_ = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    canvas_.fill(Qt::white);
    storedDotsPerMetre_ = QSize(canvas_.dotsPerMeterX(), canvas_.dotsPerMeterY());
    SetDrawingResolution(canvas_);
}

void DrawingSurface::Load(QImage picture) {
    // Saved before the canvas is retagged at 96 dpi, so that TakeContents can restore it.
    storedDotsPerMetre_ = QSize(picture.dotsPerMeterX(), picture.dotsPerMeterY());
    const QImage::Format format =
        picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    canvas_ = picture.format() == format ? std::move(picture) : picture.convertToFormat(format);
    SetDrawingResolution(canvas_);
}

void DrawingSurface::DrawPicture(const QImage& picture, QPoint at) {
    if (picture.isNull() || canvas_.isNull()) return;
    QPainter painter(&canvas_);
    painter.drawImage(at, picture);
}

void DrawingSurface::DrawPictureKeyed(const QImage& picture, QPoint at, Colour key) {
    if (key == kTransparentValue) return DrawPicture(picture, at);
    if (picture.isNull() || canvas_.isNull()) return;
    // Non-premultiplied ARGB32, so each pixel's colour bits compare with the key as stored. Pixels
    // that are already see-through are skipped, and matching ones become fully transparent.
    QImage masked = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb keyRgb = QColorOfColour(key).rgb() & 0x00FFFFFFu;
    for (int y = 0; y < masked.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(masked.scanLine(y));
        for (int x = 0; x < masked.width(); ++x)
            if (qAlpha(row[x]) != 0 && (row[x] & 0x00FFFFFFu) == keyRgb) row[x] = 0;
    }
    DrawPicture(masked, at);
}

void DrawingSurface::SetTextStyle(const TextStyle& style) {
    style_ = style;
    font_ = FontOfStyle(style);
}

QSize DrawingSurface::MeasureLine(std::string_view line) const {
    // Measuring against the canvas uses its 96 dpi, matching what DrawTextLine paints; with no
    // canvas, the default device's resolution applies.
    const QFontMetrics metrics =
        canvas_.isNull() ? QFontMetrics(font_) : QFontMetrics(font_, &canvas_);
    return QSize(metrics.horizontalAdvance(ToQString(line)), metrics.height());
}

void DrawingSurface::DrawTextLine(std::string_view line, QPoint at) {
    if (canvas_.isNull()) return;
    const QString text = ToQString(line);
    QPainter painter(&canvas_);
    painter.setFont(font_);
    const QFontMetrics metrics = painter.fontMetrics();
    if (style_.backColour != kTransparentValue)
        painter.fillRect(QRect(at, QSize(metrics.horizontalAdvance(text), metrics.height())),
                         QColorOfColour(style_.backColour));
    painter.setPen(QColorOfColour(style_.textColour));
    // drawText takes the baseline, so adding the ascent puts the top of the line at `at`.
    painter.drawText(QPoint(at.x(), at.y() + metrics.ascent()), text);
}

QImage DrawingSurface::TakeContents() {
    // The canvas is left null, so drawing calls do nothing until the next Reset or Load.
    QImage contents = std::exchange(canvas_, QImage());
    if (!contents.isNull() && storedDotsPerMetre_.isValid()) {
        contents.setDotsPerMeterX(storedDotsPerMetre_.width());
        contents.setDotsPerMeterY(storedDotsPerMetre_.height());
    }
    return contents;
}

} // namespace tuji
