// SPDX-License-Identifier: MIT
#pragma once
// Every key of the stored settings, with its type and the value a read gets when the key was
// never written, in one place. Code reads and writes through `keys::get` and `keys::set`, so a
// default is never written twice. The names are the store's own and stay as they are,
// misspellings included: installed games have values under them.

#include "engine/Settings.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace keys {

// What a read of a key holding T falls back to: strings fall back to a view of a literal.
template <typename T>
using Fallback = std::conditional_t<std::is_same_v<T, std::string>, std::string_view, T>;

// One stored setting: bool, std::int32_t or std::string.
template <typename T> struct Key {
    static_assert(std::is_same_v<T, bool> || std::is_same_v<T, std::int32_t> ||
                  std::is_same_v<T, std::string>);
    std::string_view name;
    Fallback<T> fallback; // what a read gets while the key was never written
};

// Keys named by a stem and a suffix (an index, a stored name, a file name), all of one type and
// one default.
template <typename T> struct KeyFamily {
    std::string_view stem;
    Fallback<T> fallback;

    // The name of the member with this suffix.
    std::string nameWith(std::string_view suffix) const { return std::string(stem).append(suffix); }
};

namespace detail {
template <typename T>
T read(const engine::Settings& store, std::string_view name, Fallback<T> fallback) {
    if constexpr (std::is_same_v<T, bool>)
        return store.getBool(name, fallback);
    else if constexpr (std::is_same_v<T, std::int32_t>)
        return store.getInt(name, fallback);
    else
        return store.getString(name, fallback);
}

template <typename T>
bool write(engine::Settings& store, std::string_view name, Fallback<T> value) {
    if constexpr (std::is_same_v<T, bool>)
        return store.setBool(name, value);
    else if constexpr (std::is_same_v<T, std::int32_t>)
        return store.setInt(name, value);
    else
        return store.setString(name, value);
}
} // namespace detail

// The stored value, or the key's default when it was never written.
template <typename T> T get(const engine::Settings& store, const Key<T>& key) {
    return detail::read<T>(store, key.name, key.fallback);
}

// A value of the key's own type: a string or a number never passes for a bool.
template <typename V, typename T>
concept ValueOf = (std::is_same_v<T, std::string>
                       ? std::is_convertible_v<const V&, std::string_view>
                       : std::is_same_v<std::remove_cvref_t<V>, T>);

// Writes through, as Settings' setters do; false (logged there) when the write failed.
template <typename T, ValueOf<T> V>
bool set(engine::Settings& store, const Key<T>& key, const V& value) {
    return detail::write<T>(store, key.name, value);
}

// The same for the member of `family` named with `suffix`.
template <typename T>
T get(const engine::Settings& store, const KeyFamily<T>& family, std::string_view suffix) {
    return detail::read<T>(store, family.nameWith(suffix), family.fallback);
}
template <typename T, ValueOf<T> V>
bool set(engine::Settings& store, const KeyFamily<T>& family, std::string_view suffix,
         const V& value) {
    return detail::write<T>(store, family.nameWith(suffix), value);
}

// Touch, sound and screen base.
inline constexpr Key<bool> touchState{"touchState", true};    // the scene-touch gate
inline constexpr Key<bool> soundState{"soundState", false};   // background music audible
inline constexpr Key<bool> effectState{"effectState", false}; // effects switch

// Ads and the interstitial loading screen.
inline constexpr Key<std::int32_t> useCase{"useCase", 2};     // 1 or 2 bar mode, 3 short mode
inline constexpr Key<std::int32_t> load{"load", 5};           // seconds the loading bar takes
inline constexpr Key<std::int32_t> show{"show", 1};           // interstitial asked at show + 5 s
inline constexpr Key<bool> isOnLoading{"isOnLoading", false}; // the loading screen is up
inline constexpr Key<bool> BigBannerload{"BigBannerload", false}; // the interstitial phase is over

// Menus, popups and flow.
inline constexpr Key<bool> isAdShowing{"isAdShowing", false};
inline constexpr Key<bool> isOnMain{"isOnMain", false};
inline constexpr Key<bool> cookiesShow{"cookiesShow", false};
inline constexpr Key<bool> privacyload{"privacyload", false};
inline constexpr Key<bool> MoreAppClick{"MoreAppClick", false};
inline constexpr Key<bool> BigBannerCross{"BigBannerCross", false};
inline constexpr Key<bool> exitVisible{"exitVisible", false};

// Promotion feed and house ads.
inline constexpr Key<bool> downloadBigBanner{"downloadBigBanner", false};
inline constexpr Key<bool> downloadmoreapps{"downloadmoreapps", false};
inline constexpr Key<std::string> rulesloadBiggerBannerResponce{"rulesloadBiggerBannerResponce",
                                                                ""};
inline constexpr Key<std::string> rulesloadMoreAppResponce{"rulesloadMoreAppResponce", ""};
inline constexpr KeyFamily<std::string> gameName{"gameName", ""}; // + index: big-banner names
inline constexpr Key<std::string> BiggBannerlinkget0{"BiggBannerlinkget0", ""};
inline constexpr KeyFamily<std::string> moregameName{"moregameName", ""};       // + index 0..99
inline constexpr KeyFamily<std::string> moregamelinkget{"moregamelinkget", ""}; // + index 0..99
// + "gameName" + index when written; read with the stored value of "gameName0" as suffix.
inline constexpr KeyFamily<bool> downloadComplete1{"downloadComplete1", false};
// + "moregameName" + index when written; read with the stored value of "moregameName<i>".
inline constexpr KeyFamily<bool> downloadComplete{"downloadComplete", false};
// + the picture's file name: "gameName<i>.png" or "moregameName<i>.png"; empty when the
// last batch's picture did not arrive.
inline constexpr KeyFamily<std::string> ImagePath{"ImagePath", ""};
inline constexpr Key<bool> downloadAdImageComplete{"downloadAdImageComplete", false};
inline constexpr Key<bool> downloadExitImageComplete{"downloadExitImageComplete", false};
inline constexpr Key<bool> downloadThumbImageComplete{"downloadThumbImageComplete", false};

// Written and never read: they exist in the store and nothing depends on their value, so their
// defaults are only the type's empty value.
inline constexpr Key<bool> justOnce{"justOnce", false};
inline constexpr Key<bool> firstStart{"firstStart", false};
inline constexpr Key<bool> isAdLoaded{"isAdLoaded", false};
inline constexpr Key<bool> unityAdLoaded{"unityAdLoaded", false};
inline constexpr Key<bool> selectionCheck{"selectionCheck", false};
inline constexpr Key<bool> Check1{"Check1", false};
inline constexpr Key<bool> Check2{"Check2", false};
inline constexpr Key<bool> Check3{"Check3", false};
inline constexpr Key<bool> Check4{"Check4", false};
inline constexpr Key<bool> video10Viewed{"video10Viewed", false};
inline constexpr Key<bool> video20Viewed{"video20Viewed", false};
inline constexpr Key<bool> video30Viewed{"video30Viewed", false};
inline constexpr Key<bool> internetoff{"internetoff", false};
inline constexpr Key<bool> laodingImages{"laodingImages", false};
inline constexpr Key<bool> status{"status", false};
inline constexpr Key<std::string> rulesMetaResponce{"rulesMetaResponce", ""};
inline constexpr Key<std::string> rulesExitMetaResponce{"rulesExitMetaResponce", ""};
inline constexpr Key<std::string> adImagePath{"adImagePath", ""};
inline constexpr Key<std::string> newImagePath{"newImagePath", ""};
inline constexpr Key<std::string> exitImagePath{"exitImagePath", ""};
inline constexpr Key<bool> firstLoad{"firstLoad", false};
inline constexpr Key<std::int32_t> HandPointerPosition{"HandPointerPosition", 0};
// The bridge reads these back, for its log line only.
inline constexpr Key<bool> scaleY{"scaleY", false};
inline constexpr Key<std::int32_t> adData{"adData", 0};
inline constexpr Key<bool> bannerAllowed{"bannerAllowed", false};
inline constexpr Key<bool> hidetestbaanner{"hidetestbaanner", false};

} // namespace keys
