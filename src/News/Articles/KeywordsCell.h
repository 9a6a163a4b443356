#pragma once

#include "UI/Button.h"
#include "UI/Label.h"
#include "UI/TableViewCell.h"

#include <QPixmap>
#include <QPointer>
#include <QVariantMap>

#include <functional>

// A row of the search history: the keyword and a delete button that removes it from the history.
class KeywordsCell : public TableViewCell
{
    Q_OBJECT
public:
    using DeleteHandler = std::function<void(KeywordsCell *)>;

    explicit KeywordsCell(const QString &reuseIdentifier = QStringLiteral("KeywordsCell"),
                          QWidget *parent = nullptr);

    Label *keywordLabel() const { return m_keywordLabel; }
    Button *deleteButton() const { return m_deleteButton; }
    QPixmap closeImage() const { return m_closeImage; }
    DeleteHandler deleteKeywordHandler() const { return m_deleteKeywordHandler; }

    // "keyword": the label's text; "deleteKeywordHandler": a DeleteHandler (as a QVariant).
    void bindData(const QVariantMap &data);

    // Removes the label's text from the search history, then tells the handler.
    void deleteKeyword();

    // A 40 x 40 cross: a line in the colour from top left to bottom right, a white line across it.
    static QPixmap closeImageWithBackgroundColor(const QColor &color);

protected:
    void layoutSubviews() override;

private:
    void awakeFromNib();

    Label *m_keywordLabel = nullptr;
    DeleteHandler m_deleteKeywordHandler;
    QPixmap m_closeImage;
    Button *m_deleteButton = nullptr;
};

Q_DECLARE_METATYPE(KeywordsCell::DeleteHandler)
