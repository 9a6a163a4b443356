#pragma once

#include <memory>

class Analytics;
class BlockCipher;
class Camera;
class DeviceInfo;
class Keychain;
class Pasteboard;
class PhotoAlbum;
class PhotoLibrary;
class PushClient;
class SocialClient;

// The registry of the platform services. Each getter makes the Linux implementation on first use;
// tests install fakes with the setters (the registry owns what it is given). reset() drops them all;
// it also runs when the application object goes away.
class Services
{
public:
    static PushClient *push();
    static void setPush(std::unique_ptr<PushClient> client);
    static SocialClient *social();
    static void setSocial(std::unique_ptr<SocialClient> client);
    static Analytics *analytics();
    static void setAnalytics(std::unique_ptr<Analytics> analytics);
    static DeviceInfo *deviceInfo();
    static void setDeviceInfo(std::unique_ptr<DeviceInfo> info);
    static Pasteboard *pasteboard();
    static void setPasteboard(std::unique_ptr<Pasteboard> pasteboard);
    // The credential store; the Linux one keeps its entries under a service name of the data folder.
    static Keychain *keychain();
    static void setKeychain(std::unique_ptr<Keychain> keychain);
    // The photo album: a folder of the user's pictures.
    static PhotoAlbum *photoAlbum();
    static void setPhotoAlbum(std::unique_ptr<PhotoAlbum> album);
    // The photo library: the user's pictures folder and its albums.
    static PhotoLibrary *photoLibrary();
    static void setPhotoLibrary(std::unique_ptr<PhotoLibrary> library);
    // The camera: by default the machine's first video input (QtCamera), chosen on first use, or a
    // NoCamera when there is none.
    static Camera *camera();
    static void setCamera(std::unique_ptr<Camera> camera);
    // The block ciphers of the crypto plugin, loaded at the first call; null (logged once) when the
    // plugin cannot be loaded. The plugin owns the object.
    static BlockCipher *blockCipher();

    static void reset();
};
