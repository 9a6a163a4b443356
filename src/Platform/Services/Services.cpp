/*
 * Holds one instance of each platform service in a function-local registry and hands out raw
 * pointers while keeping ownership. Each getter makes a default implementation when its slot is
 * empty, and each setter replaces the slot, destroying what was there, so a pointer obtained
 * earlier is left dangling after a set or a reset(). The registry is made on the first getter or
 * setter call. If an application object exists at that moment, reset() is queued as a Qt post
 * routine, so the services are destroyed when that object goes away. The block cipher is not held
 * here, because its plugin owns it.
 */
#include "Services.h"

#include "Services/Analytics.h"
#include "Services/BlockCipher.h"
#include "Services/Camera.h"
#include "Services/CameraFactory.h"
#include "Services/ClipboardPasteboard.h"
#include "Services/DeviceInfo.h"
#include "Services/FileAnalytics.h"
#include "Services/FolderPhotoAlbum.h"
#include "Services/FolderPhotoLibrary.h"
#include "Services/Keychain.h"
#include "Services/LinuxDeviceInfo.h"
#include "Services/LinuxSocialClient.h"
#include "Services/LocalPushClient.h"
#include "Services/Pasteboard.h"
#include "Services/PhotoAlbum.h"
#include "Services/SecretServiceKeychain.h"
#include "Services/SocialClient.h"

#include "Foundation/DataFolder.h"
#include "Foundation/Plugins.h"

#include <QCoreApplication>
#include <QCryptographicHash>

namespace {
// One owning slot per service; an empty slot means the next getter call makes the default
// implementation.
struct Registry
{
    std::unique_ptr<PushClient> push;
    std::unique_ptr<SocialClient> social;
    std::unique_ptr<Analytics> analytics;
    std::unique_ptr<DeviceInfo> deviceInfo;
    std::unique_ptr<Pasteboard> pasteboard;
    std::unique_ptr<Keychain> keychain;
    std::unique_ptr<PhotoAlbum> photoAlbum;
    std::unique_ptr<PhotoLibrary> photoLibrary;
    std::unique_ptr<Camera> camera;
};

Registry &registry()
{
    static Registry r;
    // The lambda runs only on the first registry() call. If no application object exists yet at
    // that point, the post routine is never registered, and only an explicit reset() or the end of
    // the process destroys the services.
    static const bool cleanup = [] {
        // The services go with the application object, before the statics of the process.
        if (QCoreApplication::instance())
            qAddPostRoutine(&Services::reset);
        return true;
    }();
    Q_UNUSED(cleanup)
    return r;
}

// Made is the concrete default, constructed only when the slot is empty; a filled slot, including
// a fake given to a setter, is returned as it is.
template <typename T, typename Made> T *obtain(std::unique_ptr<T> &slot)
{
    if (!slot)
        slot = std::make_unique<Made>();
    return slot.get();
}
} // namespace

PushClient *Services::push()
{
    return obtain<PushClient, LocalPushClient>(registry().push);
}

// Replacing the slot destroys the previous client, and passing null empties it, so the next push()
// makes a LocalPushClient again. The same holds for every setter below.
void Services::setPush(std::unique_ptr<PushClient> client)
{
    registry().push = std::move(client);
}

SocialClient *Services::social()
{
    return obtain<SocialClient, LinuxSocialClient>(registry().social);
}

void Services::setSocial(std::unique_ptr<SocialClient> client)
{
    registry().social = std::move(client);
}

Analytics *Services::analytics()
{
    return obtain<Analytics, FileAnalytics>(registry().analytics);
}

void Services::setAnalytics(std::unique_ptr<Analytics> analytics)
{
    registry().analytics = std::move(analytics);
}

DeviceInfo *Services::deviceInfo()
{
    return obtain<DeviceInfo, LinuxDeviceInfo>(registry().deviceInfo);
}

void Services::setDeviceInfo(std::unique_ptr<DeviceInfo> info)
{
    registry().deviceInfo = std::move(info);
}

Pasteboard *Services::pasteboard()
{
    return obtain<Pasteboard, ClipboardPasteboard>(registry().pasteboard);
}

void Services::setPasteboard(std::unique_ptr<Pasteboard> pasteboard)
{
    registry().pasteboard = std::move(pasteboard);
}

Keychain *Services::keychain()
{
    std::unique_ptr<Keychain> &slot = registry().keychain;
    if (!slot) {
        // One service name per data folder: the folder's path is hashed, so it stays out of the store.
        const QByteArray folder =
            QCryptographicHash::hash(DataFolder::root().toUtf8(), QCryptographicHash::Sha256)
                .toHex()
                .left(16);
        // The name is "newsclient-" followed by 16 lowercase hex digits, which are the first 8
        // bytes of the digest, so two data folders almost surely get two separate names.
        slot = std::make_unique<SecretServiceKeychain>(QStringLiteral("newsclient-") +
                                                       QString::fromLatin1(folder));
    }
    return slot.get();
}

void Services::setKeychain(std::unique_ptr<Keychain> keychain)
{
    registry().keychain = std::move(keychain);
}

PhotoAlbum *Services::photoAlbum()
{
    return obtain<PhotoAlbum, FolderPhotoAlbum>(registry().photoAlbum);
}

void Services::setPhotoAlbum(std::unique_ptr<PhotoAlbum> album)
{
    registry().photoAlbum = std::move(album);
}

PhotoLibrary *Services::photoLibrary()
{
    return obtain<PhotoLibrary, FolderPhotoLibrary>(registry().photoLibrary);
}

void Services::setPhotoLibrary(std::unique_ptr<PhotoLibrary> library)
{
    registry().photoLibrary = std::move(library);
}

Camera *Services::camera()
{
    std::unique_ptr<Camera> &slot = registry().camera;
    // The first video input Qt Multimedia lists, else the camera that is never available. Qt
    // Multimedia comes with the camera plugin, loaded here at the first use.
    if (!slot) {
        // This gives null when the plugin cannot be loaded or its object is not a CameraFactory.
        // That case, and a factory that returns no camera, both fall back to NoCamera, so camera()
        // never returns null.
        auto *factory = qobject_cast<CameraFactory *>(Plugins::instance(QStringLiteral("newsclient_camera")));
        if (factory)
            slot = factory->createCamera();
        if (!slot)
            slot = std::make_unique<NoCamera>();
    }
    return slot.get();
}

void Services::setCamera(std::unique_ptr<Camera> camera)
{
    registry().camera = std::move(camera);
}

BlockCipher *Services::blockCipher()
{
    // The cipher is looked up again on each call rather than cached in the registry, so reset()
    // leaves it alone.
    return qobject_cast<BlockCipher *>(Plugins::instance(QStringLiteral("newsclient_crypto")));
}

// Destroys the services in the order below, push first and camera last; a getter called afterwards
// makes a fresh default.
void Services::reset()
{
    Registry &r = registry();
    r.push.reset();
    r.social.reset();
    r.analytics.reset();
    r.deviceInfo.reset();
    r.pasteboard.reset();
    r.keychain.reset();
    r.photoAlbum.reset();
    r.photoLibrary.reset();
    r.camera.reset();
}
