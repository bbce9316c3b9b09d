#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

// A small fully rounded label. Tinted: the colour at a low opacity behind text in the colour,
// with a faint outline of it. Filled: the colour behind white text. An optional icon sits
// before the text. A pill keeps its whole text (a price or an order number is never cut); a
// cuttable one gives way first when its row is short of room, cutting its text at a word with
// "…", so that the text beside it stays whole.
class Pill final : public QWidget {
    Q_OBJECT
public:
    enum class Style { tinted, filled };

    Pill(const QString& text, const QColor& color, Style style = Style::tinted,
         QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return _text; }
    // The text as drawn at the current width: whole, or cut after the last whole word that
    // fits, followed by "…" (a single word too wide is cut where it must be).
    QString shownText() const;
    void setColor(const QColor& color);
    QColor color() const { return _color; }
    QColor textColor() const;
    void setIcon(const QPixmap& icon);
    // Text size in logical pixels (default 11) and weight (default bold).
    void setTextSize(int pixelSize);
    void setTextWeight(QFont::Weight weight);
    // The tint and outline opacities of a tinted pill (defaults 10 % and 20 %).
    void setTintOpacity(double fill, double outline);
    void setPadding(int horizontal, int vertical);
    void setCuttable(bool cuttable);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont _font() const;
    void _changed();

    QString _text;
    QColor _color;
    Style _style;
    QPixmap _icon;
    int _textSize = 11;
    QFont::Weight _weight = QFont::Bold;
    double _fillOpacity = 0.10;
    double _outlineOpacity = 0.20;
    int _hPadding = 8;
    int _vPadding = 3;
    bool _cuttable = false;
    // Measured once per change: rows of pills ask for it on every layout pass.
    mutable QSize _sizeHint;
};
