#pragma once

// The page's off-screen canvas 处理画板: one picture the size of the image
// being modified, onto which the image, the watermark picture and the
// watermark text are drawn. It needs no window. A picture with see-through
// pixels keeps them (what is drawn over them covers them by its own alpha).
// Text is measured and drawn at 96 dpi whatever resolution the picture
// stores, so one style gives the same pixel size on every picture; the
// picture's own resolution comes back with it.

#include "modify/ModifySettings.h"

#include <QFont>
#include <QImage>
#include <string_view>

namespace tuji {

// 0x00BBGGRR as an opaque colour (the transparent value gives black).
QColor QColorOfColour(Colour colour);

// The style's font: face name, point size and attributes.
QFont FontOfStyle(const TextStyle& style);

class DrawingSurface {
public:
    // Empties the canvas and gives it the size (filled white).
    void Reset(QSize size);
    // The canvas becomes the picture itself (RGB32, or premultiplied ARGB32
    // when it has an alpha channel), without a copy where possible.
    void Load(QImage picture);
    QSize size() const { return canvas_.size(); }

    // Draws the picture at its own size with its top-left corner at `at`;
    // its own see-through pixels (icons, GIF) stay see-through, the rest
    // covers the canvas. Parts beyond the canvas are clipped.
    void DrawPicture(const QImage& picture, QPoint at);
    // The same, but every pixel whose colour equals `key` exactly is left out.
    void DrawPictureKeyed(const QImage& picture, QPoint at, Colour key);

    void SetTextStyle(const TextStyle& style);
    const TextStyle& textStyle() const { return style_; }
    // Pixel width and height of one line of program text in the current font;
    // an empty line has the font's standard height.
    QSize MeasureLine(std::string_view line) const;
    // One line with its top-left corner at `at`, in the text colour, over its
    // text cell filled with the background colour unless that is transparent.
    void DrawTextLine(std::string_view line, QPoint at);

    // The canvas as it stands (at 96 dpi while loaded).
    const QImage& contents() const { return canvas_; }
    // The canvas with the loaded picture's own resolution.
    QImage TakeContents();

private:
    QImage canvas_;
    QSize storedDotsPerMetre_;
    TextStyle style_;
    QFont font_ = FontOfStyle(style_);
};

} // namespace tuji
