#pragma once
// Every key of the stored settings, in one place. The names are the store's own and stay as
// they are, misspellings included: installed games have values under them.

namespace keys {

// Touch, sound and screen base.
inline constexpr const char* touchState = "touchState";   // bool: the scene-touch gate
inline constexpr const char* soundState = "soundState";   // bool: background music audible
inline constexpr const char* effectState = "effectState"; // bool: effects switch

// Ads and the interstitial loading screen.
inline constexpr const char* useCase = "useCase";         // int: 1 or 2 bar mode, 3 short mode
inline constexpr const char* load = "load";               // int: seconds the loading bar takes
inline constexpr const char* show = "show";               // int: interstitial asked at show + 5 s
inline constexpr const char* isOnLoading = "isOnLoading"; // bool: the loading screen is up
inline constexpr const char* BigBannerload =
    "BigBannerload"; // bool: the interstitial phase is over

// Menus, popups and flow.
inline constexpr const char* isAdShowing = "isAdShowing";
inline constexpr const char* isOnMain = "isOnMain";
inline constexpr const char* cookiesShow = "cookiesShow";
inline constexpr const char* privacyload = "privacyload";
inline constexpr const char* MoreAppClick = "MoreAppClick";
inline constexpr const char* BigBannerCross = "BigBannerCross";
inline constexpr const char* exitVisible = "exitVisible";

// Promotion feed and house ads.
inline constexpr const char* downloadBigBanner = "downloadBigBanner";
inline constexpr const char* downloadmoreapps = "downloadmoreapps";
inline constexpr const char* rulesloadBiggerBannerResponce = "rulesloadBiggerBannerResponce";
inline constexpr const char* rulesloadMoreAppResponce = "rulesloadMoreAppResponce";
inline constexpr const char* gameName = "gameName"; // + index: big-banner names
inline constexpr const char* BiggBannerlinkget0 = "BiggBannerlinkget0";
inline constexpr const char* moregameName = "moregameName";           // + index 0..10
inline constexpr const char* moregamelinkget = "moregamelinkget";     // + index 0..10
inline constexpr const char* downloadComplete1 = "downloadComplete1"; // + "gameName" + index
inline constexpr const char* downloadComplete = "downloadComplete";   // + "moregameName" + index
inline constexpr const char* ImagePath =
    "ImagePath"; // + "gameName"/"moregameName" + index + ".png"
inline constexpr const char* downloadAdImageComplete = "downloadAdImageComplete";
inline constexpr const char* downloadExitImageComplete = "downloadExitImageComplete";
inline constexpr const char* downloadThumbImageComplete = "downloadThumbImageComplete";

// Written and never read: they exist in the store and nothing depends on their value.
inline constexpr const char* justOnce = "justOnce";
inline constexpr const char* firstStart = "firstStart";
inline constexpr const char* isAdLoaded = "isAdLoaded";
inline constexpr const char* unityAdLoaded = "unityAdLoaded";
inline constexpr const char* selectionCheck = "selectionCheck";
inline constexpr const char* Check1 = "Check1";
inline constexpr const char* Check2 = "Check2";
inline constexpr const char* Check3 = "Check3";
inline constexpr const char* Check4 = "Check4";
inline constexpr const char* video10Viewed = "video10Viewed";
inline constexpr const char* video20Viewed = "video20Viewed";
inline constexpr const char* video30Viewed = "video30Viewed";
inline constexpr const char* internetoff = "internetoff";
inline constexpr const char* laodingImages = "laodingImages";
inline constexpr const char* status = "status";
inline constexpr const char* rulesMetaResponce = "rulesMetaResponce";
inline constexpr const char* rulesExitMetaResponce = "rulesExitMetaResponce";
inline constexpr const char* adImagePath = "adImagePath";
inline constexpr const char* newImagePath = "newImagePath";
inline constexpr const char* exitImagePath = "exitImagePath";
inline constexpr const char* firstLoad = "firstLoad";
inline constexpr const char* HandPointerPosition = "HandPointerPosition";
inline constexpr const char* scaleY = "scaleY";
inline constexpr const char* adData = "adData";
inline constexpr const char* bannerAllowed = "bannerAllowed";
inline constexpr const char* hidetestbaanner = "hidetestbaanner";

} // namespace keys
