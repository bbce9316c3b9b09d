#pragma once

#include <QLabel>

// A figure that must be read whole, such as an amount: when the label is narrower than its
// text, the text is drawn smaller to fit instead of being cut, down to a size still readable,
// where it is cut with "…". Plain text on one line.
class FigureLabel final : public QLabel {
    Q_OBJECT
public:
    explicit FigureLabel(const QString& text = {}, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    // The pixel size the text is drawn at for the current width.
    int shownPixelSize() const;
    // The text as drawn at the current width: whole, or cut with "…" past the smallest size.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont _shownFont() const;
};
