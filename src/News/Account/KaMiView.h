#pragma once

#include "UI/Button.h"
#include "UI/Label.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

// The card-code card of a completed order, shown on the shared JVPopWindow: the card number and the
// card password (the order's "Text", "number,password"), a copy button and a close button. Copying puts
// "卡号: <number>  密码: <password>" on the pasteboard marked secret (clipboard managers keep no copy),
// hides the window and confirms with the alert "复制成功". A card without a code has nothing to copy:
// its copy button is disabled and greyed. Taps on the card do not reach the window's tap-to-hide.
class KaMiView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 280;
    static constexpr int kHeight = 190;
    // The grey of a card-code button that cannot be used (this card's copy button, the order row's
    // card button), so it does not look like the orange one that can.
    static constexpr QRgb kDisabledButtonColor = qRgb(196, 196, 196);

    explicit KaMiView(QWidget *parent = nullptr);

    Label *kahaoLabel() const { return m_kahaoLabel; }
    Label *kamiLabel() const { return m_kamiLabel; }
    Button *fuzhiBtn() const { return m_fuzhiBtn; }
    Button *closeBtn() const { return m_closeBtn; }
    QImage closeImage() const { return m_closeImage; }
    QString kahao() const { return m_kahao; }
    QString mima() const { return m_mima; }

    // The order record; "Text" of exactly two parts joined by "," gives the number and the password,
    // anything else leaves them as they were.
    void bindData(const QVariantMap &data);

    void fuzhiAction();
    void closeAction();

    // The close button's picture: 40 x 40 pt at the screen's scale, a cross of two strokes from (12, 12)
    // to (28, 28) and from (28, 12) to (12, 28), 2 pt wide with round caps, in the colour.
    static QImage closeImageWithBackgroundColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage m_closeImage;
    QString m_kahao;
    QString m_mima;
    QPointer<Label> m_kahaoLabel;
    QPointer<Label> m_kamiLabel;
    QPointer<Button> m_fuzhiBtn;
    QPointer<Button> m_closeBtn;
};
