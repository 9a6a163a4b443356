#pragma once

#include "UI/TableViewCell.h"

#include <QFont>
#include <QVariantMap>

class ImageView;
class Label;
class LineSpacedLabel;

// The ordinary news row: picture, title, two-line summary, tag and view count. Its measures follow the
// screen's width class (320, 375, any other width); the list gives rows of 80, 90 or 95 pt.
class NewsCell : public TableViewCell
{
    Q_OBJECT
public:
    // The three width classes of the client's screens.
    enum class WidthClass { W320, W375, Wide };
    static WidthClass widthClass(int screenWidth);
    static WidthClass currentWidthClass();
    template <typename T> static T byWidth(WidthClass widthClass, T w320, T w375, T wide)
    {
        return widthClass == WidthClass::W320 ? w320 : widthClass == WidthClass::W375 ? w375 : wide;
    }
    // "%@" of a value of a bound item: "" for a missing or null value, a number's decimal text.
    static QString text(const QVariantMap &data, const QString &key);

    static const QColor kUnreadTitleColor; // RGB(18,18,18)
    static const QColor kReadTitleColor;   // RGB(128,128,128)
    static constexpr qreal kSummaryLineSpacing = 4;
    // The dynamic property of the tag label that holds its box colour.
    static constexpr const char *kTagColorProperty = "boxColor";
    // Whether an item's "read" is non-zero.
    static bool isRead(const QVariantMap &data);
    // The height of a one-line label in the font (its pixel size and a fifth).
    static qreal lineBoxHeight(const QFont &font);
    // The width of the text on one line measured within a 1000 x 1000 box (at most 1000): a tag's
    // text, however long, is measured only as far as the box reaches.
    static qreal widthWithinBox(const QFont &font, const QString &text);

    explicit NewsCell(const QString &reuseIdentifier = QStringLiteral("NewsCell"), QWidget *parent = nullptr);

    virtual void bindData(const QVariantMap &data);
    void setRead(bool read);
    // A colour from six hexadecimal digits (red, green, blue); the clear colour for other text.
    static QColor getColor(const QString &hex);

    QVariantMap data() const { return m_data; }
    ImageView *newsImageView() const { return m_newsImageView; }
    Label *newsTitleLabel() const { return m_newsTitleLabel; }
    LineSpacedLabel *contentLabel() const { return m_contentLabel; }
    Label *newsReplyNumLabel() const { return m_newsReplyNumLabel; }
    Label *newsTagLabel() const { return m_newsTagLabel; }
    QWidget *videoImageView() const { return m_videoImageView; }
    QFont contentFont() const { return m_contentFont; }

    // The measures the layout works with (points).
    qreal imageWidth() const { return m_imageWidth; }
    qreal imageHeight() const { return m_imageHeight; }
    qreal newsTagLabelWidth() const { return m_newsTagLabelWidth; }
    qreal toNewsTagLabelSpace() const { return m_toNewsTagLabelSpace; }
    qreal topToTitleSpcae() const { return m_topToTitleSpcae; }
    qreal clickBottomSpcaeToSupperView() const { return m_clickBottomSpcaeToSupperView; }
    qreal newsTagBottomSpcaeToSupperView() const { return m_newsTagBottomSpcaeToSupperView; }
    qreal videoImageWidth() const { return m_videoImageWidth; }
    qreal videoImageLeadingToTagLabel() const { return m_videoImageLeadingToTagLabel; }

    // The tag's width for its text in the tag font: text width (within 1000 x 1000) plus 8, or 0 for
    // an empty text.
    qreal tagWidthForText(const QString &text) const;

    void prepareForReuse() override;

protected:
    // The measures and fonts of the width class.
    virtual void awakeFromNib();
    void layoutSubviews() override;
    // The summary and tag of bindData(); SpecialCell tells them apart.
    void bindSummary(const QVariantMap &data);

    ImageView *m_newsImageView = nullptr;
    Label *m_newsTitleLabel = nullptr;
    LineSpacedLabel *m_contentLabel = nullptr;
    Label *m_newsReplyNumLabel = nullptr;
    Label *m_newsTagLabel = nullptr;
    QWidget *m_videoImageView = nullptr;
    QFont m_contentFont;
    QVariantMap m_data;

    qreal m_imageWidth = 0;
    qreal m_imageHeight = 0;
    qreal m_newsTagLabelWidth = 0;
    qreal m_toNewsTagLabelSpace = 5;
    qreal m_topToTitleSpcae = 0;
    qreal m_clickBottomSpcaeToSupperView = 0;
    qreal m_newsTagBottomSpcaeToSupperView = 0;
    qreal m_videoImageWidth = 0;
    qreal m_videoImageLeadingToTagLabel = 0;
};
