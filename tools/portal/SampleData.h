#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The portal's sample content, read from the data folder. "{{api}}", "{{cache}}", ... in the files
// become the base URLs of the running services; fields that follow from an item's id (picture,
// page and share addresses, picture lists) are filled in here.
class SampleData
{
public:
    struct Item
    {
        QString aid;
        QJsonObject row;    // as listed by the news lists, specials and cosplay lists
        QJsonObject detail; // element 0 of the item answer
        QList<int> channels;
        bool banner = false;
        QStringList body;
        QString gallery; // id of a picture set linked from the article page
        qint64 timestamp = 0;
    };
    struct Special
    {
        QString aid;
        QString title;
        QString toppaper;
        QString description;
        QStringList items;
    };
    struct Column
    {
        QString autherid;
        QString writer;
        QString click;
        int zangs = 0;
        QStringList articles;
    };
    struct CosSection
    {
        QString key;
        int typeId = 0;
        QStringList albums;
    };
    struct SeedComment
    {
        qint64 id = 0;
        QString uid;
        QString author;
        QString body;
        QString ext1;
        int ageMinutes = 0;
        int likes = 0;
        qint64 reply = 0;
    };
    struct Page
    {
        QString title;
        QStringList paragraphs;
    };

    // hosts maps "api", "cache", ... to base URLs. Answers false with a reason on a missing or
    // unreadable file.
    bool load(const QString &dir, const QHash<QString, QString> &hosts, QString *error);

    QString host(const QString &name) const { return m_hosts.value(name); }

    const QJsonObject &channelList() const { return m_channelList; }
    const QJsonObject &launchImage(bool iphone4) const { return iphone4 ? m_launchIphone4 : m_launch; }
    const QJsonObject &hotKeywords() const { return m_hotKeywords; }

    const QStringList &itemOrder() const { return m_order; }
    const Item *item(const QString &aid) const;
    QList<const Item *> channelItems(int typeId) const;

    const Special *special(const QString &aid) const;
    const QList<Column> &columns() const { return m_columns; }
    const Column *column(const QString &autherid) const;
    const QList<CosSection> &cosSections() const { return m_cosSections; }
    const CosSection *cosSection(int typeId) const;
    const QMap<QString, QList<SeedComment>> &seedComments() const { return m_comments; }

    // The article page of an item, "" for an unknown id.
    QString articleHtml(const QString &aid) const;
    // A page of pages.json ("web" by path, "api" by template name), "" when there is none.
    QString pageHtml(const QString &group, const QString &key) const;

    // "<cache>/video/<aid>-<episode>.html": the player page of one episode of a video item.
    QString videoPageUrl(const QString &aid, int episode) const;
    // That page ("" for an unknown item or episode): the clip, playing muted in a loop.
    QString videoPageHtml(const QString &aid, int episode) const;
    // The short clip every player page plays (clip.webm of the data folder).
    QByteArray videoClip() const;

    // "<cache>/pic/<w>x<h>/<name>.jpg"
    QString pictureUrl(int width, int height, const QString &name) const;

private:
    bool readJson(const QString &file, QJsonObject *object, QString *error) const;
    bool readText(const QString &file, QString *text, QString *error) const;
    void buildItem(const QJsonObject &source);
    // The extra picture sets of picturesets.json (SamplePictureSets.cpp).
    bool loadPictureSets(QString *error);

    QString m_dir;
    QHash<QString, QString> m_hosts;
    QJsonObject m_channelList;
    QJsonObject m_launch;
    QJsonObject m_launchIphone4;
    QJsonObject m_hotKeywords;
    QStringList m_order;
    QHash<QString, Item> m_items;
    QList<Special> m_specials;
    QList<Column> m_columns;
    QList<CosSection> m_cosSections;
    QMap<QString, QList<SeedComment>> m_comments;
    QString m_articleTemplate;
    QString m_pageTemplate;
    QJsonObject m_pages;
};
