#include "controls/edits/EditButtons.h"

#include "controls/paint/FormattedText.h"
#include "controls/paint/GlyphEffects.h"
#include "controls/paint/GlyphResources.h"
#include "controls/paint/ImageList.h"

#include <QApplication>
#include <QCursor>
#include <QPainter>

#include <climits>

namespace widgets {

using platform::Canvas;
using platform::Rect;
using platform::TColor;

namespace {

// The glyph as a grey silhouette: every visible pixel in the colour.
QImage silhouette(const QImage &glyph, TColor color)
{
    QImage out = glyph.convertToFormat(QImage::Format_ARGB32);
    const QRgb rgb = platform::toQColor(color).rgb();
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if (qAlpha(line[x]) > 0)
                line[x] = (rgb & 0x00FFFFFF) | (static_cast<QRgb>(qAlpha(line[x])) << 24);
    }
    return out;
}

// Centres [start, end) to a size s when it is larger than s.
void centreTo(int &start, int &end, int s)
{
    if (end - start > s) {
        start = (start + end - s) / 2;
        end = start + s;
    }
}

} // namespace

void FillCheckPattern(Canvas &canvas, const Rect &rect, TColor a, TColor b)
{
    if (!canvas.painter() || rect.IsEmpty())
        return;
    const QColor ca = platform::toQColor(a);
    const QColor cb = platform::toQColor(b);
    QImage tile(2, 2, QImage::Format_RGB32);
    tile.setPixelColor(0, 0, ca);
    tile.setPixelColor(1, 1, ca);
    tile.setPixelColor(1, 0, cb);
    tile.setPixelColor(0, 1, cb);
    canvas.painter()->fillRect(rect.toQRect(), QBrush(tile));
}

TI_EditButton::TI_EditButton(QWidget *control)
    : m_control(control)
{
    m_glyph = LoadEditGlyph("I_BTNPOPUP");
    m_font.setHeight(-11);
}

TI_EditButton::~TI_EditButton() = default;

Rect TI_EditButton::BoundsRect() const
{
    return platform::Bounds(m_left, m_top, Width(), m_height);
}

void TI_EditButton::Invalidate(const Rect &rect) const
{
    if (m_control)
        m_control->update(rect.toQRect());
}

void TI_EditButton::SetBounds(int left, int top, int width, int height)
{
    const Rect old = BoundsRect();
    m_left = left;
    m_top = top;
    m_height = height;
    if (m_visible)
        m_width = width;
    else
        m_savedWidth = width;
    if (old != BoundsRect()) {
        Invalidate(old);
        Repaint();
    }
}

void TI_EditButton::SetWidth(int width)
{
    SetBounds(m_left, m_top, width, m_height);
}

void TI_EditButton::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    const Rect old = BoundsRect();
    if (!visible) {
        m_savedWidth = m_width;
        m_width = 0;
    } else {
        m_width = m_savedWidth;
    }
    m_visible = visible;
    Invalidate(old);
}

void TI_EditButton::SetEnabled(bool enabled)
{
    if (enabled != m_enabled) {
        m_enabled = enabled;
        Repaint();
    }
}

void TI_EditButton::SetLayout(std::uint8_t layout)
{
    if (layout != m_layout) {
        m_layout = layout;
        Repaint();
    }
}

void TI_EditButton::SetStyle(std::uint8_t style)
{
    m_style = style > 6 ? 1 : style;
    m_isListStyle = m_style == 5;
    Repaint();
}

void TI_EditButton::SetControlActive(bool active)
{
    if (active == m_controlActive)
        return;
    m_controlActive = active;
    if (!active)
        SetState(0);
    Repaint();
}

void TI_EditButton::SetCaption(std::string caption)
{
    m_caption = std::move(caption);
    Remeasure();
    Repaint();
}

void TI_EditButton::SetFont(const platform::Font &font)
{
    m_font.Assign(font);
    Remeasure();
    Repaint();
}

void TI_EditButton::SetGlyph(const QImage &glyph)
{
    m_glyph = glyph;
    Repaint();
}

void TI_EditButton::SetImages(const ImageList *images)
{
    m_images = images;
    Remeasure();
    Repaint();
}

void TI_EditButton::SetImageIndex(int index)
{
    m_imageIndex = index;
    Repaint();
}

void TI_EditButton::SetTransparent(bool transparent)
{
    m_transparent = transparent;
    if (m_buttons)
        m_buttons->RepaintAll();
    else
        Repaint();
}

void TI_EditButton::SetState(std::uint8_t state)
{
    if (OnChangeState)
        OnChangeState(this, state);
    if (state == m_state)
        return;
    const std::uint8_t old = m_state;
    m_state = state;
    if (Toggle && old == 1)
        Down = false;
}

void TI_EditButton::Remeasure()
{
    m_captionSize = MeasureCaption();
}

QPoint TI_EditButton::MeasureCaption()
{
    if (m_caption.empty())
        return QPoint(0, 0);
    Canvas canvas;
    canvas.font().Assign(m_font);
    if (FormattedCaption) {
        return DrawFormattedText(canvas,
                                 m_caption,
                                 Rect(0, 0, INT_MAX, INT_MAX),
                                 false,
                                 platform::DT_END_ELLIPSIS,
                                 m_images);
    }
    Rect r(0, 0, INT_MAX, INT_MAX);
    canvas.DrawText(m_caption, r, platform::DT_END_ELLIPSIS | platform::DT_CALCRECT);
    return QPoint(r.Width(), r.Height());
}

QSize TI_EditButton::GlyphSize() const
{
    if (m_images && m_glyph.isNull() && m_imageIndex >= 0)
        return QSize(m_images->Width(), m_images->Height());
    return m_glyph.size();
}

Rect TI_EditButton::GlyphRect(int width, int height) const
{
    const QSize g = GlyphSize();
    const int gw = g.width();
    const int gh = g.height();
    if (gw <= 0 || gh <= 0)
        return Rect(3, 3, 3, 3);
    const bool hasCaption = ShowCaption && !m_caption.empty();
    const int cw = hasCaption ? m_captionSize.x() : 0;
    const int ch = hasCaption ? m_captionSize.y() : 0;
    const int gap = (cw != 0 && gw != 0) ? 3 : 0;
    const int extra = gap + 6;
    int x = 3;
    int y = (height - gh) / 2;
    switch (m_layout) {
    case 0:
        x = 3;
        break;
    case 1:
        x = width - gw - 3;
        break;
    case 2:
        x = gw + cw + extra < width ? (width - gw - cw - extra) / 2 + 3 : 3;
        break;
    case 3:
        x = (width - gw - 6) / 2 + 3;
        y = (height - gh - ch - extra) / 2 + 3;
        break;
    case 4:
        x = (width - gw - 6) / 2 + 3;
        y = (height - gh - ch - extra) / 2 + gap + ch + 3;
        break;
    default:
        break;
    }
    return platform::Bounds(x, y, gw, gh);
}

Rect TI_EditButton::CaptionRect(int width, int height) const
{
    const Rect g = GlyphRect(width, height);
    const bool hasCaption = ShowCaption && !m_caption.empty();
    const int cw = hasCaption ? m_captionSize.x() : 0;
    const int ch = hasCaption ? m_captionSize.y() : 0;
    const QSize gs = GlyphSize();
    const int gap = (cw != 0 && gs.width() > 0 && gs.height() > 0) ? 3 : 0;
    Rect r;
    switch (m_layout) {
    case 0:
        r = Rect(g.Right + gap, 0, g.Right + gap + cw, height);
        centreTo(r.Top, r.Bottom, ch);
        break;
    case 1:
        r = Rect(3, 0, g.Left - gap, height);
        centreTo(r.Top, r.Bottom, ch);
        break;
    case 3:
        r = Rect(3, g.Bottom + gap, width - 3, height);
        centreTo(r.Left, r.Right, cw);
        break;
    case 4:
        r = Rect(3, 0, width - 3, g.Top - gap);
        centreTo(r.Left, r.Right, cw);
        break;
    default:
        r = Rect(g.Right + gap, 0, width - 3, height);
        centreTo(r.Top, r.Bottom, ch);
        break;
    }
    return r.Offset(1, 1).Inflated(1, 1);
}

bool TI_EditButton::HitTest(int x, int y)
{
    bool hit = m_visible && m_enabled && x >= m_left && y >= m_top && x < m_left + m_width
               && y < m_top + m_height;
    if (OnHitTest)
        OnHitTest(this, x, y, hit);
    return hit;
}

bool TI_EditButton::MouseEvent(int x, int y, bool isMove, bool buttonDown)
{
    const std::uint8_t old = m_state;
    const bool release = !isMove && !buttonDown;
    bool click = false;
    if (!m_enabled) {
        // a disabled button still shows that the pointer is over it, but never clicks
        const bool over = m_visible && x >= m_left && y >= m_top && x < m_left + m_width
                          && y < m_top + m_height;
        SetState(over ? 2 : 0);
    } else {
        const bool hit = HitTest(x, y);
        if (m_eventStyle == esNormal) {
            if (!hit) {
                SetState(0);
            } else if (isMove) {
                if (buttonDown && Pressing) {
                    SetState(1);
                } else {
                    SetState(2);
                    Pressing = false;
                }
            } else if (release) {
                SetState(2);
                click = m_state != old && (Pressing || ClickOnRelease());
            } else {
                SetState(1);
                Pressing = true;
            }
        } else if (Toggle) {
            if (hit && isMove) {
                if ((buttonDown && Pressing) || Down) {
                    SetState(1);
                } else {
                    SetState(buttonDown ? 0 : 2);
                    Pressing = false;
                }
            } else if (hit && release) {
                if (Pressing || ClickOnRelease()) {
                    Down = !Down;
                    const std::uint8_t want = Down ? 1 : 2;
                    const bool wasDown = Down;
                    SetState(want);
                    if (m_state == want) {
                        Down = wasDown;
                        click = true;
                    } else {
                        Down = !wasDown;
                    }
                }
            } else if (hit) {
                SetState(1);
                Pressing = true;
            } else if (Down) {
                SetState(1);
            } else {
                SetState(Pressing && isMove ? 2 : 0);
            }
        } else {
            if (!hit) {
                if (m_state != 1)
                    SetState(0);
            } else if (isMove || release) {
                if (m_state != 1)
                    SetState(2);
            } else {
                const std::uint8_t want = m_state == 1 ? 2 : 1;
                SetState(want);
                click = m_state == want;
            }
        }
        if (release)
            Pressing = false;
    }
    const bool changed
        = m_state != old && (old == 1 || m_state == 1 || (m_style != 0 && !m_controlActive));
    if (click && Toggle)
        Click();
    if (changed)
        Repaint();
    if (click && !Toggle)
        Click();
    return changed;
}

void TI_EditButton::ResetState()
{
    if (!m_control)
        return;
    if (!AutoRelease && m_eventStyle == esDropDown)
        return;
    const QPoint p = m_control->mapFromGlobal(QCursor::pos());
    SetState(HitTest(p.x(), p.y()) ? 2 : 0);
    Pressing = false;
    Down = false;
    Repaint();
}

void TI_EditButton::Click()
{
    if (m_buttons)
        m_buttons->SetHotButton(this);
    if (OnClick)
        OnClick(this);
}

void TI_EditButton::Repaint()
{
    if (m_visible && m_width > 0 && m_height > 0)
        Invalidate(BoundsRect());
}

void TI_EditButton::Paint(QPainter &hostPainter)
{
    if (!m_visible || !m_control || m_width <= 0 || m_height <= 0)
        return;
    if (Buffered) {
        QImage buffer(m_width, m_height, QImage::Format_ARGB32_Premultiplied);
        buffer.fill(Qt::transparent);
        {
            QPainter painter(&buffer);
            Canvas canvas(&painter);
            canvas.font().Assign(m_font);
            PaintTo(canvas, Rect(0, 0, m_width, m_height));
        }
        hostPainter.drawImage(m_left, m_top, buffer);
    } else {
        hostPainter.save();
        hostPainter.translate(m_left, m_top);
        Canvas canvas(&hostPainter);
        canvas.font().Assign(m_font);
        PaintTo(canvas, Rect(0, 0, m_width, m_height));
        hostPainter.restore();
    }
}

bool TI_EditButton::BackgroundColor(TColor &color, TColor &a, TColor &b) const
{
    color = Color;
    b = platform::clBtnFace;
    if (m_enabled) {
        if (m_style == 3 && (m_state == 1 || m_state == 2)) {
            if (Color == platform::clWhite) {
                a = platform::clWhite;
                return false;
            }
            if (LightDown && (Color == platform::clSilver || Color == platform::clBtnFace)) {
                a = platform::clWhite;
                return false;
            }
        }
        if (m_style == 4 && m_eventStyle == esDropDown && m_state == 1
            && Color == platform::clBtnFace) {
            a = platform::clWhite;
            return false;
        }
    } else if (DisabledStyle == 1 && m_style != 6) {
        a = platform::RGBColor(230, 230, 230);
        return false;
    }
    return true;
}

void TI_EditButton::PaintTo(Canvas &canvas, const Rect &rect)
{
    TColor color = 0;
    TColor a = 0;
    TColor b = 0;
    const bool plain = BackgroundColor(color, a, b);
    canvas.brush().Color = color;
    if (m_transparent && m_buttons) {
        // the host's own painting lies below and shows through
    } else if (Gradient) {
        DrawGradient(canvas, GradientStartColor, GradientEndColor, 20, rect, false);
    } else if (plain) {
        canvas.FillRect(rect);
    } else {
        FillCheckPattern(canvas, rect, a, b);
    }
    PaintFrame(canvas, rect);
    PaintGlyph(canvas, rect);
    PaintCaption(canvas, rect);
}

void TI_EditButton::PaintGlyph(Canvas &canvas, const Rect &rect)
{
    const QPoint shift = GlyphShift();
    const Rect g = GlyphRect(rect.Width(), rect.Height())
                       .Offset(rect.Left + shift.x(), rect.Top + shift.y());
    const bool fromList
        = m_images && m_glyph.isNull() && m_imageIndex >= 0 && m_imageIndex < m_images->Count();
    const QImage picture = fromList ? m_images->Image(m_imageIndex) : m_glyph;
    if (picture.isNull() || g.IsEmpty())
        return;
    const bool glyphDown = m_state == 1;
    if (m_style == 4 && m_eventStyle != esDropDown) {
        Rect frame = g.Inflated(2, 2);
        if (glyphDown) {
            if (Color != platform::clSilver) {
                Rect inner = frame;
                canvas.DrawEdge(inner, platform::BDR_SUNKENINNER, platform::BF_TOPLEFT);
            }
            canvas.DrawEdge(frame, platform::BDR_SUNKENOUTER, platform::BF_RECT);
        } else if (m_state == 2) {
            if (Color != platform::clSilver) {
                Rect inner = frame;
                canvas.DrawEdge(inner, platform::BDR_RAISEDINNER, platform::BF_TOPLEFT);
            }
            canvas.DrawEdge(frame, platform::BDR_RAISEDOUTER, platform::BF_RECT);
        }
    }
    if (!m_enabled && DisabledStyle != 2) {
        QImage shown;
        if (DisabledStyle == 0)
            shown = silhouette(picture, platform::clBtnShadow);
        else if (DisabledStyle == 3)
            BlendBitmap(picture, shown, platform::clWhite, 40);
        else
            ApplyGlyphEffect(shown, picture, TGlyphEffect::Disabled, platform::clWhite);
        canvas.StretchDraw(g, shown);
    } else if (m_style == 5 && glyphDown) {
        QImage shown;
        ApplyGlyphEffect(shown, picture, TGlyphEffect::Hatched, platform::clFuchsia);
        canvas.StretchDraw(g, shown);
    } else {
        canvas.StretchDraw(g, picture);
    }
}

void TI_EditButton::PaintSelection(Canvas &canvas, const Rect &rect)
{
    if (m_style != 5 || m_state != 1)
        return;
    const bool active = m_control && m_control->hasFocus();
    canvas.brush().Color = active ? platform::clHighlight : platform::clBtnFace;
    canvas.brush().Style = platform::BrushStyle::Solid;
    canvas.FillRect(rect);
    if (active)
        canvas.font().setColor(platform::clHighlightText);
    canvas.DrawFocusRect(Rect(rect.Left, rect.Top, rect.Right, rect.Bottom - 2));
}

void TI_EditButton::PaintCaption(Canvas &canvas, const Rect &rect)
{
    if (m_caption.empty() || !ShowCaption)
        return;
    const QPoint shift = CaptionShift();
    Rect r = CaptionRect(rect.Width(), rect.Height())
                 .Offset(rect.Left + shift.x(), rect.Top + shift.y());
    r.Right = std::min(r.Right, rect.Right);
    unsigned format = platform::DT_END_ELLIPSIS;
    if (m_layout >= 2)
        format |= platform::DT_CENTER;
    canvas.font().Assign(m_font);
    PaintSelection(canvas, r);
    canvas.brush().Style = platform::BrushStyle::Clear;
    auto draw = [&](const Rect &at) {
        Rect copy = at;
        if (FormattedCaption)
            DrawFormattedText(canvas, m_caption, copy, true, format, m_images);
        else
            canvas.DrawText(m_caption, copy, format);
    };
    if (!m_enabled && DisabledStyle == 0) {
        canvas.font().setColor(platform::clWindow);
        draw(r.Offset(1, 1));
        canvas.font().setColor(platform::clBtnShadow);
    } else if (!m_enabled && (DisabledStyle == 1 || DisabledStyle == 3)) {
        canvas.font().setColor(platform::clBtnShadow);
    }
    draw(r);
    canvas.brush().Style = platform::BrushStyle::Solid;
}

void TI_EditButton::PaintFrame(Canvas &canvas, const Rect &rect)
{
    using namespace platform;
    const int state = m_enabled ? m_state : 0;
    Rect r = rect;
    auto edge
        = [&canvas](Rect at, unsigned kind, unsigned flags) { canvas.DrawEdge(at, kind, flags); };
    auto frame = [&canvas](const Rect &at, TColor color) {
        canvas.brush().Color = color;
        canvas.FrameRect(at);
    };
    auto raisedOuterInner = [&]() {
        edge(r, BDR_RAISEDOUTER, BF_RECT);
        r = r.Inflated(-1, -1);
        edge(r, BDR_RAISEDINNER, BF_RECT);
    };
    const bool hasGlyph = !GlyphSize().isEmpty();
    switch (m_style) {
    case 0:
        if (state == 1) {
            frame(r, clBtnShadow);
        } else if (state == 2 || m_enabled) {
            raisedOuterInner();
        } else {
            edge(r, BDR_RAISEDOUTER, BF_TOPLEFT);
            edge(r, BDR_RAISEDINNER, BF_BOTTOMRIGHT);
            r = r.Inflated(-1, -1);
            edge(r, BDR_RAISEDINNER, BF_TOPLEFT);
            edge(r, BDR_SUNKENINNER, BF_BOTTOMRIGHT);
        }
        break;
    case 1:
        if (state == 1)
            edge(r, BDR_SUNKENOUTER, BF_RECT);
        else if (state == 2 || m_controlActive)
            edge(r, BDR_RAISEDINNER, BF_RECT);
        break;
    case 2:
        if (state == 1) {
            edge(r, BDR_SUNKENOUTER, BF_RECT);
        } else if (state == 2 || m_controlActive) {
            edge(r, BDR_RAISEDINNER, BF_RECT);
        } else {
            TColor hostColor = clWindow;
            if (m_control) {
                const QVariant v = m_control->property("Color");
                if (v.isValid())
                    hostColor = v.toInt();
            }
            frame(r, hostColor);
        }
        break;
    case 3:
        if (state == 1) {
            edge(r, BDR_SUNKENOUTER, BF_BOTTOMRIGHT);
            edge(r, Color == clGray ? BDR_SUNKENINNER : BDR_SUNKENOUTER, BF_TOPLEFT);
        } else if (state == 2 || m_controlActive) {
            edge(r, BDR_RAISEDINNER, BF_TOPLEFT);
            edge(r, Color == clGray ? BDR_RAISEDOUTER : BDR_RAISEDINNER, BF_BOTTOMRIGHT);
        }
        break;
    case 4:
        if (hasGlyph && m_eventStyle != esDropDown)
            break;
        if (state == 1) {
            if (Color != clSilver) {
                edge(r, BDR_SUNKENINNER, BF_TOPLEFT);
                edge(r, BDR_SUNKENOUTER, BF_BOTTOMRIGHT);
            } else {
                edge(r, BDR_SUNKENOUTER, BF_RECT);
            }
        } else if (state == 2) {
            if (Color != clSilver) {
                edge(r, BDR_RAISEDINNER, BF_TOPLEFT);
                edge(r, BDR_RAISEDOUTER, BF_BOTTOMRIGHT);
            } else {
                edge(r, BDR_RAISEDINNER, BF_RECT);
            }
        }
        break;
    default:
        break;
    }
}

QPoint TI_EditButton::GlyphShift() const
{
    if (m_state == 1 && m_style != 3 && m_style != 5 && m_style != 6)
        return QPoint(1, 1);
    return QPoint(0, 0);
}

QPoint TI_EditButton::CaptionShift() const
{
    if (m_state != 1 || m_style == 3 || m_style == 5 || m_style == 6)
        return QPoint(0, 0);
    if (m_style == 4 && m_eventStyle != esDropDown)
        return QPoint(0, 0);
    return QPoint(1, 1);
}

} // namespace widgets
