#pragma once

#include <QLabel>

// A label of plain text that never asks for more width than it is given: its text wraps onto at
// most `maximumLines` lines (one by default) and is cut after the last whole word that fits,
// followed by "…". A word longer than a line is cut where it must be.
class ElidedLabel final : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    // `before`, `name` and `after` as one text; where it does not fit, only the name is cut,
    // with "…", so that the words around it always show ("Remove \"Chicken Ti…\"?").
    void setFullText(const QString& before, const QString& name, const QString& after);
    QString fullText() const { return _fullText; }
    void setMaximumLines(int lines);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return _maximumLines > 1; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString _shownText(int width) const;
    QString _laidOut(const QString& text, int width) const;
    bool _fits(const QString& text, int width) const;
    void _elide();
    QSize _marginSize() const;

    QString _fullText;
    qsizetype _keptBefore = 0; // the characters around the name that are never cut
    qsizetype _keptAfter = 0;
    int _maximumLines = 1;
};
