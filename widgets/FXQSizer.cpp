/*
 * Paints a slider as a bar cut in two by its head and keeps a formatted label for each half.
 * Values reach the labels through setValue and through paint; both end in updateTexts, which
 * compares the new percentage with lastPercent before it formats anything. The pattern setters
 * reset lastPercent to force that work.
 */
#include "widgets/FXQSizer.h"

#include "files/formatting.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXFont.h"

#include <algorithm>
#include <cstdint>

FXIMPLEMENT(FXQSizer, FXSlider, nullptr, 0)

FXQSizer::FXQSizer(FXComposite* p, FXObject* tgt, FXSelector sel, FXuint opts, FXint x, FXint y, FXint w, FXint h,
                   FXint pl, FXint pr, FXint pt, FXint pb)
    : FXSlider(p, tgt, sel, (opts & ~0x38000u) | SLIDER_HEAD_INSIDE, x, y, w, h, pl, pr, pt, pb),
      font(getApp()->getNormalFont()), leftPattern(u"%d%%"), rightPattern(u"%d%%") {
    setHeadSize(20);
}

FXint FXQSizer::getDefaultHeight(FXint) {
    return (font ? font->getFontHeight() : 0) + 10;
}

void FXQSizer::setValue(FXint value) {
    FXSlider::setValue(value);
    update();
    // Reads the value back instead of using the argument, so the labels match what the slider kept
    // after clamping.
    updateTexts(getValue());
}

void FXQSizer::updateTexts(FXint value) {
    // 64 bits keep the span and the product with scale from overflowing. With a range of 0 to 200
    // and a value of 50, percent is 50 * 100 / 200 = 25: the left label gets 25 and 50, the right
    // one 75 and 150.
    const std::int64_t span = std::int64_t(rangeMax) - rangeMin;
    // An empty range has no share to show: everything counts as before the head.
    const FXint percent = span > 0 ? FXint(std::int64_t(value) * scale / span) : scale;
    // Also ends the repaint cycle: paint calls this method, which calls update, and the next paint
    // finds the same percentage and stops here.
    if (percent == lastPercent) return;
    lastPercent = percent;
    const icu::Formattable left[2] = {icu::Formattable(std::int32_t(percent)), icu::Formattable(std::int32_t(value))};
    const icu::Formattable right[2] = {icu::Formattable(std::int32_t(scale - percent)),
                                       icu::Formattable(std::int64_t(rangeMax) - value)};
    leftText = format_message(leftPattern, left, 2);
    rightText = format_message(rightPattern, right, 2);
    update();
}

void FXQSizer::setLeftPattern(const FXWString& text) {
    leftPattern = text;
    // Without this reset an unchanged percentage would return early from updateTexts and keep the
    // text of the old pattern.
    lastPercent = -1;
    updateTexts(pos);
    update();
}

void FXQSizer::setRightPattern(const FXWString& text) {
    rightPattern = text;
    lastPercent = -1;
    updateTexts(pos);
    update();
}

void FXQSizer::drawLabel(FXDC& dc, const FXWString& text, FXint x, FXint y, FXint w, FXint h, FXColor colour) {
    if (w <= 0 || h <= 0 || text.isEmpty() || !font) return;
    const FXint tw = font->getTextWidth(text.getBuffer(), FXuint(text.length()));
    // A text 60 wide in a part 100 wide starts 20 in; in a part 40 wide the half difference is
    // -10, so it starts 2 in and the clip cuts its end.
    const FXint tx = x + std::max(2, (w - tw) / 2);
    const FXint ty = y + (h - font->getFontHeight()) / 2 + font->getFontAscent();
    dc.setClipRectangle(x, y, w, h);
    dc.setTextFont(font);
    dc.setForeground(colour);
    dc.drawText(tx, ty, text.getBuffer(), FXuint(text.length()));
    dc.clearClipRectangle();
}

void FXQSizer::paint(FXDCWindow& dc, const FXRectangle&) {
    // The slider moves its value itself while dragged; the labels follow whatever it shows now.
    updateTexts(pos);
    drawFrame(dc, 0, 0, width, height);
    dc.setForeground(backColor);
    dc.fillRectangle(border, border, padleft, height - 2 * border);
    dc.fillRectangle(width - border - padright, border, padright, height - 2 * border);
    dc.fillRectangle(border, border, width - 2 * border, padtop);
    dc.fillRectangle(border, height - border - padbottom, width - 2 * border, padbottom);
    const FXRectangle c = contentRect();
    drawDoubleSunkenRectangle(dc, c.x, c.y, c.w, c.h);
    const FXint sx = c.x + 2, sy = c.y + 2, sw = c.w - 4, sh = c.h - 4;
    if (sw <= 0 || sh <= 0) return;
    // Both edges are held inside the slot, so neither fill gets a negative width.
    const FXint head = std::clamp(headPos, sx, sx + sw);
    const FXint headEnd = std::clamp(headPos + headSize, sx, sx + sw);
    dc.setForeground(leftColor);
    dc.fillRectangle(sx, sy, head - sx, sh);
    drawLabel(dc, leftText, sx, sy, head - sx, sh, rightColor);
    dc.setForeground(rightColor);
    dc.fillRectangle(headEnd, sy, sx + sw - headEnd, sh);
    drawLabel(dc, rightText, headEnd, sy, sx + sw - headEnd, sh, leftColor);
    if (isEnabled()) drawSliderHead(dc, headPos, sy, headSize, sh);
}
