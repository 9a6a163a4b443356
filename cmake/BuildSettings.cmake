# Hosts, keys and ids of the outside services are settings of the build.
# The defaults point every host at the stand-in portal on loopback; secrets default to empty.
set(NEWS_API_HOST      "http://127.0.0.1:8801" CACHE STRING "API service base URL")
set(NEWS_CACHE_HOST    "http://127.0.0.1:8802" CACHE STRING "Cache service base URL")
set(NEWS_COMMENT_HOST  "http://127.0.0.1:8803" CACHE STRING "Comment service base URL")
set(NEWS_POINTS_HOST   "http://127.0.0.1:8804" CACHE STRING "Points service base URL")
set(NEWS_USER_HOST     "http://127.0.0.1:8805" CACHE STRING "User service base URL")
set(NEWS_OPEN_HOST     "http://127.0.0.1:8806" CACHE STRING "Open service base URL")
set(NEWS_FORUM_HOST    "http://127.0.0.1:8807" CACHE STRING "Forum service base URL")
set(NEWS_AVATAR_HOST   "http://127.0.0.1:8808" CACHE STRING "Avatar service base URL")
set(NEWS_WEB_HOST      "http://127.0.0.1:8809" CACHE STRING "Main web site base URL")
set(NEWS_WAPS_HOST     "http://127.0.0.1:8810" CACHE STRING "WAPS offer wall base URL")
set(NEWS_MOPAN_HOST    "http://127.0.0.1:8811" CACHE STRING "MoPan offer wall base URL")
set(NEWS_REACHABILITY_HOST "127.0.0.1" CACHE STRING "Host probed for reachability")
set(NEWS_FEEDBACK_HOST "http://127.0.0.1:8809" CACHE STRING "Base URL of the item links sent with comments")
set(NEWS_SITE_DOMAIN   "news" CACHE STRING "Comment domain of the news site's own items")

set(NEWS_APP_ID        "9"   CACHE STRING "Application id sent as APPID / appid")
set(NEWS_APP_VERSION   "2.1" CACHE STRING "App version parameter")
set(NEWS_STORE_URL     "http://127.0.0.1:8809/app" CACHE STRING "The app's store page link")
set(NEWS_WEIBO_URL     "http://127.0.0.1:8809/topic/weibo/" CACHE STRING "The maker's microblog page")
set(NEWS_STORE_SCHEME  "itms-apps" CACHE STRING "URL scheme of the app store opener")

set(NEWS_SERVICE_APP_KEY  "" CACHE STRING "Service application key (analytics, push, social)")
set(NEWS_WECHAT_APP_ID    "" CACHE STRING "WeChat application id")
set(NEWS_WECHAT_SECRET    "" CACHE STRING "WeChat application secret")
set(NEWS_QQ_APP_ID        "" CACHE STRING "QQ application id")
set(NEWS_QQ_APP_KEY       "" CACHE STRING "QQ application key")
set(NEWS_EXCHANGE_KEY     "" CACHE STRING "Points-exchange cipher key")
set(NEWS_DES3_KEY         "" CACHE STRING "Triple-DES key setting (8 letters and digits)")
set(NEWS_WAPS_APP_ID      "5f0c2a9e7b1d4c3e8a6f9b2d0e4c7a15" CACHE STRING "WAPS application id (32 lower-case hexadecimal digits)")
set(NEWS_MOPAN_PRODUCT    "10086" CACHE STRING "MoPan product number (decimal digits)")
set(NEWS_BUNDLE_ID        "org.newsclient.app" CACHE STRING "Bundle identifier sent to the MoPan wall")
set(NEWS_CACHE_MAX_BYTES  "268435456" CACHE STRING "Upper bound of the offline cache in bytes")
# Bounds of one HTTP request, far above any real answer or picture: past either it fails as a network
# failure (a server that trickles bytes or sends an endless body cannot hold the client).
set(NEWS_REQUEST_DEADLINE_SECONDS "300" CACHE STRING "Overall deadline of one HTTP request in seconds")
set(NEWS_MAX_RESPONSE_BYTES "67108864" CACHE STRING "Largest HTTP answer body accepted, in bytes")

# The maker's other apps on the app list ("应用推荐"), in display order: name, one-line description and
# store page link of each (placeholders at the stand-in web site by default).
set(NEWS_APP1_NAME "电竞赛程" CACHE STRING "App list, first app: name")
set(NEWS_APP1_DESC "赛事日程、比分直播与战报" CACHE STRING "App list, first app: description")
set(NEWS_APP1_URL  "http://127.0.0.1:8809/apps/1/" CACHE STRING "App list, first app: store link")
set(NEWS_APP2_NAME "游戏攻略" CACHE STRING "App list, second app: name")
set(NEWS_APP2_DESC "热门游戏的图文攻略与阵容推荐" CACHE STRING "App list, second app: description")
set(NEWS_APP2_URL  "http://127.0.0.1:8809/apps/2/" CACHE STRING "App list, second app: store link")
set(NEWS_APP3_NAME "手游礼包" CACHE STRING "App list, third app: name")
set(NEWS_APP3_DESC "每日更新的手游礼包与激活码" CACHE STRING "App list, third app: description")
set(NEWS_APP3_URL  "http://127.0.0.1:8809/apps/3/" CACHE STRING "App list, third app: store link")
set(NEWS_APP4_NAME "游戏壁纸" CACHE STRING "App list, fourth app: name")
set(NEWS_APP4_DESC "高清游戏与动漫壁纸，每日精选" CACHE STRING "App list, fourth app: description")
set(NEWS_APP4_URL  "http://127.0.0.1:8809/apps/4/" CACHE STRING "App list, fourth app: store link")

configure_file(${CMAKE_SOURCE_DIR}/src/Platform/Foundation/BuildSettings.h.in
               ${CMAKE_BINARY_DIR}/generated/BuildSettings.h @ONLY)
