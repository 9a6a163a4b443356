// The floor of bench_first_list: a program that links Qt Widgets alone and paints one window of 20
// labels in the client's CJK font (the texts given as arguments, in turn, or numbered titles). It
// prints "painted <peak KiB>" once the last label has painted and quits, as the client under
// measurement does, so the ratio shows the client's own cost beyond a bare Qt window.
#include "PeakMemory.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {
class LastLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QLabel::paintEvent(event);
        if (m_reported)
            return;
        m_reported = true;
        // The report goes out once this paint has ended.
        QTimer::singleShot(0, qApp, [] {
            std::printf("painted %ld\n", peakMemoryKiB());
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }

private:
    bool m_reported = false;
};
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("Noto Sans CJK SC")});
    QApplication::setFont(font);
    QWidget window;
    window.resize(375, 667);
    // The labels' texts: the arguments in turn, or "第N条新闻的标题".
    const QStringList texts = QApplication::arguments().mid(1);
    const auto text = [&texts](int i) {
        return texts.isEmpty() ? QStringLiteral("第%1条新闻的标题").arg(i + 1) : texts.at(i % texts.size());
    };
    auto *layout = new QVBoxLayout(&window);
    for (int i = 0; i < 19; ++i)
        layout->addWidget(new QLabel(text(i)));
    layout->addWidget(new LastLabel(text(19)));
    window.show();
    return QApplication::exec();
}
