#pragma once

#include <QLabel>

// A one-line label of plain text that cuts its text after the last whole word that fits, with
// an ellipsis, when it does not fit.
class ElidedLabel final : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    QString fullText() const { return _fullText; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void _elide();
    QSize _marginSize() const;

    QString _fullText;
};
