#include "UserDefaults.h"

#include "DataFolder.h"
#include "DebugLog.h"
#include "PropertyList.h"

#include <QCoreApplication>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace {
UserDefaults *&standardInstance()
{
    static UserDefaults *instance = nullptr;
    return instance;
}

// What was handed to the writer reaches the disk before the application object goes, also without a
// quit.
void flushStandard()
{
    if (UserDefaults *instance = standardInstance())
        instance->flush();
}
} // namespace

// Writes the file on a thread of its own, from snapshots of the values (implicitly shared, so handing
// one over copies nothing): a snapshot not yet started is replaced by a newer one, so a burst of
// changes costs one write, and the window never waits for the disk.
class UserDefaults::Writer
{
public:
    explicit Writer(UserDefaults *owner) : m_owner(owner) {}

    ~Writer()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    void write(const QString &path, const QVariantMap &values)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_pending = Job{path, values};
            if (!m_thread.joinable())
                m_thread = std::thread([this] { run(); });
        }
        m_wake.notify_all();
    }

    // Until everything handed over is written; whether the last write succeeded.
    bool wait()
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return !m_pending && !m_busy; });
        return !m_failed;
    }

    bool failed()
    {
        const std::lock_guard lock(m_mutex);
        return m_failed;
    }

private:
    struct Job
    {
        QString path;
        QVariantMap values;
    };

    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || m_pending; });
            if (!m_pending)
                return; // stopped with nothing left to write
            Job job = std::move(*m_pending);
            m_pending.reset();
            m_busy = true;
            lock.unlock();
            // Refuses a file the reader would not take (see setValue()), the old one stays.
            const bool written = PropertyList::writeFile(job.path, job.values);
            job = {}; // the snapshot's values are let go here, not on the window's thread
            lock.lock();
            m_busy = false;
            if (!written && !m_failed) {
                // Said once per failure, on the owner's thread (the log is not the writer's to touch).
                QMetaObject::invokeMethod(
                    m_owner,
                    [] {
                        DebugLog::line(lcFoundation(),
                                       QStringLiteral("user defaults: the file could not be written; "
                                                      "the values are written again at the next change"));
                    },
                    Qt::QueuedConnection);
            }
            m_failed = !written;
            m_idle.notify_all();
        }
    }

    UserDefaults *const m_owner;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::optional<Job> m_pending;
    bool m_busy = false;
    bool m_failed = false;
    bool m_stop = false;
    std::thread m_thread;
};

UserDefaults::UserDefaults() : m_writer(std::make_unique<Writer>(this))
{
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
            synchronize();
            flush();
        });
}

UserDefaults::~UserDefaults()
{
    flush();
}

UserDefaults &UserDefaults::standard()
{
    auto *&instance = standardInstance();
    if (!instance) {
        instance = new UserDefaults;
        static const bool flushAtExit = [] {
            qAddPostRoutine(flushStandard);
            return true;
        }();
        Q_UNUSED(flushAtExit)
    }
    return *instance;
}

void UserDefaults::resetStandard()
{
    auto *&instance = standardInstance();
    delete instance;
    instance = nullptr;
}

void UserDefaults::load() const
{
    if (m_loaded)
        return;
    m_loaded = true;
    const QString path = DataFolder::preferencesFile();
    QByteArray bytes;
    const DataFolder::ReadStatus status =
        DataFolder::readRegularFile(path, PropertyList::kMaxFileBytes, bytes);
    if (status == DataFolder::ReadStatus::Missing)
        return;
    const QVariant stored =
        status == DataFolder::ReadStatus::Read ? PropertyList::fromData(bytes) : QVariant();
    if (stored.typeId() == QMetaType::QVariantMap) {
        m_values = stored.toMap();
        return;
    }
    // Keep what cannot be read (also a FIFO, a link or a file nested too deep) instead of
    // overwriting it with the next write.
    if (DataFolder::setAside(path, QStringLiteral("unreadable")).isEmpty()) {
        m_keepsUnreadableFile = true;
        DebugLog::line(lcFoundation(),
                       QStringLiteral("user defaults: the unreadable file could not be moved aside"));
    }
}

QVariant UserDefaults::value(const QString &key) const
{
    load();
    return m_values.value(key);
}

bool UserDefaults::contains(const QString &key) const
{
    load();
    return m_values.contains(key);
}

std::optional<qint64> UserDefaults::entryBytes(const QString &key, const QVariant &value)
{
    // The top dictionary is one level: the value's containers come below it.
    if (PropertyList::nesting(value) + 1 > PropertyList::kMaxDepth)
        return std::nullopt;
    if (!m_sized) {
        for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
            const qint64 bytes = PropertyList::dictionaryEntrySize(it.key(), it.value());
            m_entrySizes.insert(it.key(), bytes);
            m_entryBytes += bytes;
        }
        m_sized = true;
    }
    const qint64 bytes = PropertyList::dictionaryEntrySize(key, value);
    const qint64 entries = m_entryBytes - m_entrySizes.value(key) + bytes;
    if (PropertyList::dictionarySize(entries, false) > PropertyList::kMaxFileBytes)
        return std::nullopt;
    return bytes;
}

bool UserDefaults::setValue(const QString &key, const QVariant &value)
{
    load();
    if (!value.isValid()) {
        removeValue(key);
        return true;
    }
    const std::optional<qint64> bytes = entryBytes(key, value);
    if (!bytes) {
        DebugLog::line(lcFoundation(),
                       QStringLiteral("user defaults: the change of \"%1\" is refused: the file "
                                      "would be larger or deeper than can be read back")
                           .arg(key.left(64)));
        return false;
    }
    m_entryBytes += *bytes - m_entrySizes.value(key);
    m_entrySizes.insert(key, *bytes);
    m_values.insert(key, value);
    m_dirty = true;
    emit changed(key);
    return true;
}

void UserDefaults::removeValue(const QString &key)
{
    load();
    if (m_values.remove(key)) {
        if (m_sized)
            m_entryBytes -= m_entrySizes.take(key);
        m_dirty = true;
        emit changed(key);
    }
}

QString UserDefaults::stringForKey(const QString &key) const
{
    const QVariant v = value(key);
    switch (v.typeId()) {
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return v.toString();
    default:
        return {};
    }
}

qint64 UserDefaults::integerForKey(const QString &key) const
{
    return value(key).toLongLong();
}

double UserDefaults::doubleForKey(const QString &key) const
{
    return value(key).toDouble();
}

bool UserDefaults::boolForKey(const QString &key) const
{
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QString)
        return v.toString().toLongLong() != 0 ||
               v.toString().startsWith(QLatin1Char('Y'), Qt::CaseInsensitive) ||
               v.toString().startsWith(QLatin1Char('T'), Qt::CaseInsensitive);
    return v.toBool();
}

QVariantMap UserDefaults::dictionaryForKey(const QString &key) const
{
    const QVariant v = value(key);
    return v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap();
}

QVariantList UserDefaults::arrayForKey(const QString &key) const
{
    const QVariant v = value(key);
    return v.typeId() == QMetaType::QVariantList ? v.toList() : QVariantList();
}

QDateTime UserDefaults::dateForKey(const QString &key) const
{
    const QVariant v = value(key);
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime() : QDateTime();
}

bool UserDefaults::synchronize()
{
    load();
    if (m_keepsUnreadableFile)
        return false;
    if (!m_dirty && !m_writer->failed())
        return true;
    m_writer->write(DataFolder::preferencesFile(), m_values);
    m_dirty = false;
    return true;
}

bool UserDefaults::flush()
{
    if (m_keepsUnreadableFile && m_dirty)
        return false;
    return m_writer->wait();
}
