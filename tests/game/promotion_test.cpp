// SPDX-License-Identifier: MIT
// The promotion feed client against a real HTTP server on the loopback interface: what each
// kind of document, answer and picture leaves in the stored settings and the writable folder.

#include "LoopbackServer.h"
#include "TestEngine.h"
#include "base/SettingsKeys.h"
#include "crosspromo/Promotion.h"
#include "engine/Image.h"
#include "engine/Network.h"
#include "engine/Settings.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using testing_support::TestEngine;
using testsupport::LoopbackServer;
using testsupport::RawSocket;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Goes into the document through bigBannerDoc and is expected back under BiggBannerlinkget0, so
// both sides of the comparison share this one text.
constexpr const char* kLink = "market://details?id=com.plumtwiggle.bubblebath";
// The expectations written as "=3" in the case table rest on this value and must change with it.
// No served picture uses it as a width, so a leftover can be told from a fresh download.
constexpr int kOldPicture = 3; // width of the pictures on disk before a case runs

// The width acts as the picture's identity: /img/21.png is served 21 pixels wide, and pictureWidth
// later reads 21 back from the stored file to show which address it came from. The engine's writer
// takes a path, so the bytes go through a temporary file.
std::string pngBytes(int width) {
    // The server answers on several threads at once: each call gets a file of its own.
    static std::atomic<int> calls{0};
    // The process id keeps test programs running side by side apart, and the counter does the same
    // for threads within one program.
    const fs::path path = fs::temp_directory_path() /
                          ("pt-png-" + std::to_string(width) + "-" + std::to_string(::getpid()) +
                           "-" + std::to_string(calls++) + ".png");
    // Four bytes for each pixel and a fixed height of 5: width 21 needs 21 * 5 * 4 = 420 bytes.
    // The fill value is never checked.
    engine::Image image{width, 5, std::vector<std::uint8_t>(std::size_t(width) * 5 * 4, 128)};
    engine::writePngFile(path.string(), image);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    fs::remove(path);
    return bytes.str();
}

// A big-banner document: one <app> per name; pictures 21 and 22 for the first app.
std::string bigBannerDoc(const std::vector<std::string>& names) {
    // An '@' stands for the server's address, whose port is not known when the text is built. The
    // test replaces it before the document is served.
    std::string doc = "<?xml version=\"1.0\"?>\n<apps>\n";
    // Each app repeats the same two picture addresses, so a second name adds no new picture and
    // the two-name case still expects two picture requests.
    for (const auto& name : names)
        doc += "<app><name>" + name +
               "</name><portrait>@/img/21.png</portrait>"
               "<landscape>@/img/22.png</landscape><link>" +
               kLink + "</link><showAd>1</showAd></app>\n";
    return doc + "</apps>\n";
}

// A more-apps document with `names` entries, the first `images` of them with picture 30 + i.
std::string moreAppsDoc(int names, int images) {
    std::string doc = "<apps>\n";
    for (int i = 0; i < names; ++i) {
        doc += "<app><name>App " + std::to_string(i) + "</name>";
        // With images below names the later apps have no <image> element at all: moreAppsDoc(14,
        // 14) names pictures 30 to 43, moreAppsDoc(2, 2) only 30 and 31.
        if (i < images)
            doc += "<image>@/img/" + std::to_string(30 + i) + ".png</image>";
        doc += "<link>market://details?id=app" + std::to_string(i) + "</link></app>\n";
    }
    return doc + "</apps>\n";
}

// One app per address, so the address at index i belongs to moregameName<i>.png. The address is
// inserted as given: it may hold an '@', be relative to the feed, or use another scheme.
std::string moreAppsWithImages(const std::vector<std::string>& images) {
    std::string doc = "<apps>\n";
    for (std::size_t i = 0; i < images.size(); ++i)
        doc += "<app><name>App " + std::to_string(i) + "</name><image>" + images[i] +
               "</image><link>market://details?id=app" + std::to_string(i) + "</link></app>\n";
    return doc + "</apps>\n";
}

// Both ends are included: a range from 0 to 10 yields eleven expectations, "<stem>0=<what>" to
// "<stem>10=<what>". A `from` above `to` yields none.
std::vector<std::string> range(const std::string& stem, int from, int to, const std::string& what) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i)
        out.push_back(stem + std::to_string(i) + "=" + what);
    return out;
}

// Joins lists of expectations in the case table. The left operand is taken by value, so a shared
// list such as bigOk is copied and stays as it was for the next case. Ordinary lookup finds the
// operator because its callers sit in the same namespace; lookup through the arguments would
// search std only.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One row of the table: what the server offers, which of the two requests are made, and what must
// be found afterwards. Settings that a case does not list are not checked.
struct FeedCase {
    std::string name;
    std::string feed; // path of the feed on the server; "refused": a port that refuses
    // An empty string differs from none: the document is then requested and answered with an empty
    // body.
    std::optional<std::string> bigBanner; // body of mobileGameAd.xml; none: not requested
    std::optional<std::string> moreApps;  // body of mobileGameAd2.xml
    // The text is split at the first '='. A value that begins with '~' means a path in the
    // writable folder, and an '@' elsewhere means the server's address. Nothing after the '='
    // means that the key was written with an empty value.
    std::vector<std::string> settings;    // "key=value" ("<unset>": never written)
    std::vector<std::string> pictures;    // "file=width" in the writable folder ("none": absent)
    // Counts paths ending in .png, so the requests for the two documents are not part of it.
    int pictureRequests = -1;             // picture requests the server saw (-1: not checked)
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in messages
// instead of a dump of the object's bytes.
void PrintTo(const FeedCase& c, std::ostream* os) {
    *os << c.name;
}

// The table is built before a fixture and its server exist. That is why addresses carry '@' and
// writable paths carry '~', both filled in when the case runs.
std::vector<FeedCase> feedCases() {
    // What a complete big-banner batch leaves behind. The names are missing here because they
    // differ between the cases that add them.
    const auto bigOk = std::vector<std::string>{"downloadBigBanner=true",
                                                "downloadComplete1gameName0=true",
                                                "downloadComplete1gameName1=true",
                                                "ImagePathgameName0.png=~gameName0.png",
                                                "ImagePathgameName1.png=~gameName1.png",
                                                "internetoff=true",
                                                "laodingImages=true",
                                                std::string("BiggBannerlinkget0=") + kLink};
    // The state before the requests: "previous" and "old" are the marks the test writes first, and
    // the other keys were never written. Cases whose document must not be taken expect exactly
    // this.
    const auto untouched = std::vector<std::string>{"rulesloadBiggerBannerResponce=previous",
                                                    "rulesloadMoreAppResponce=previous",
                                                    "gameName0=<unset>",
                                                    "gameName1=old",
                                                    "downloadBigBanner=<unset>",
                                                    "downloadmoreapps=<unset>",
                                                    "laodingImages=<unset>",
                                                    "moregameName0=<unset>"};
    // Both files are put there by the test body at width kOldPicture, so a 3 here means that the
    // file was not replaced.
    const auto oldPictures = std::vector<std::string>{"gameName1.png=3", "moregameName1.png=3"};
    // 1,048,577 bytes, one more than 1 MiB.
    const std::string tooBig(1024 * 1024 + 1, 'x');
    // Swaps one picture address in a single-app banner. The 12 is the length of "@/img/21.png", so
    // `picture` must have that length and occur in the document; otherwise find returns npos and
    // replace throws. The lambda's deduced return type is a value, so a copy is returned and not a
    // reference to the local string.
    const auto bannerWith = [](const char* picture, const char* instead) {
        std::string doc = bigBannerDoc({"Bubble Bath"});
        return doc.replace(doc.find(picture), 12, instead);
    };
    // These documents have names because each is used twice in its case: as the served body and as
    // the expected stored response. Both go through the same '@' expansion, so they compare equal.
    const std::string hugeLandscape = bannerWith("@/img/22.png", "@/huge.png");
    const std::string goneBanner = bannerWith("@/img/21.png", "@/gone.png");
    const std::string notAPicture = moreAppsWithImages({"@/img/30.png", "@/not-a-picture.png"});
    const std::string otherSchemes = moreAppsWithImages(
        {"@/img/30.png", "file:///etc/passwd", "ftp://127.0.0.1/x.png", "javascript:alert(1)"});

    // The request counts follow from the addresses. Fourteen apps name pictures 30 to 43, but only
    // 30 to 40 are fetched, which makes 11. One address listed twice is requested twice, so 50, 50
    // and 51 make 3. The missing banner picture makes 4: /gone.png counts although it gets a 404,
    // then 22, 30 and 31.
    return {
        {"a single name stores gameName0 only",
         "/feed/",
         bigBannerDoc({"Bubble Bath"}),
         {},
         bigOk + std::vector<std::string>{"gameName0=Bubble Bath", "gameName1=old"},
         {"gameName0.png=21", "gameName1.png=22"},
         2},
        {"two names store both",
         "/feed/",
         bigBannerDoc({"Bubble Bath", "Sock Sorter"}),
         {},
         bigOk + std::vector<std::string>{"gameName0=Bubble Bath", "gameName1=Sock Sorter"},
         {"gameName0.png=21", "gameName1.png=22"},
         2},
        {"fourteen names store fourteen entries and fetch the popup's eleven pictures",
         "/feed/",
         {},
         moreAppsDoc(14, 14),
         {"moregameName0=App 0", "moregameName10=App 10",
          "moregamelinkget10=market://details?id=app10", "moregameName11=App 11",
          "moregamelinkget11=market://details?id=app11", "moregameName13=App 13",
          "moregamelinkget13=market://details?id=app13", "moregameName14=<unset>",
          "moregamelinkget14=<unset>", "ImagePathmoregameName10.png=~moregameName10.png",
          "ImagePathmoregameName11.png=<unset>", "downloadmoreapps=true",
          "downloadCompletemoregameName10=true", "downloadCompletemoregameName11=<unset>"},
         {"moregameName0.png=30", "moregameName10.png=40", "moregameName11.png=none"},
         11},
        {"five images fetch five pictures and set all eleven flags",
         "/feed/",
         {},
         moreAppsDoc(5, 5),
         range("downloadCompletemoregameName", 0, 10, "true") +
             std::vector<std::string>{"downloadmoreapps=true", "internetoff=true",
                                      "moregameName4=App 4", "moregameName5=<unset>"},
         {"moregameName4.png=34", "moregameName5.png=none"},
         5},
        {"two entries with one picture URL each get their own file",
         "/feed/",
         {},
         moreAppsWithImages({"@/img/50.png", "@/img/50.png", "@/img/51.png"}),
         {"downloadmoreapps=true", "ImagePathmoregameName1.png=~moregameName1.png"},
         {"moregameName0.png=50", "moregameName1.png=50", "moregameName2.png=51"},
         3},
        {"a name without its closing tag ends the list",
         "/feed/",
         "<app><name>Bubble Bath<portrait>@/img/21.png</portrait><landscape>@/img/22.png"
         "</landscape><link>x</link></app>",
         {},
         {"gameName0=<unset>", "downloadBigBanner=<unset>", "laodingImages=<unset>",
          "rulesloadBiggerBannerResponce=<app><name>Bubble Bath<portrait>@/img/21.png</portrait>"
          "<landscape>@/img/22.png</landscape><link>x</link></app>"},
         oldPictures,
         0},
        {"an attribute in the opening tag is skipped",
         "/feed/",
         "<app><name lang=\"en\">Bubble Bath</name><name>Sock Sorter</name>"
         "<portrait>@/img/21.png</portrait><landscape kind=\"wide\">@/img/22.png</landscape>"
         "<link>x</link></app>",
         {},
         {"gameName0=Bubble Bath", "gameName1=Sock Sorter", "downloadBigBanner=true"},
         {"gameName1.png=22"},
         2},
        {"an empty body stores nothing", "/feed/", "", "", untouched, oldPictures, 0},
        {"a 404 stores nothing", "/nothing-here/", "x", "x", untouched, oldPictures, 0},
        {"a refused connection stores nothing", "refused", "x", "x", untouched, oldPictures, 0},
        {"a feed that redirects to a file is not followed", "/to-file/", "x", "x", untouched,
         oldPictures, 0},
        {"a slow server is given up", "/slow/", "x", "x", untouched, oldPictures, 0},
        {"an oversize document is refused", "/feed/", tooBig, tooBig, untouched, oldPictures, 0},
        // A picture that does not arrive leaves its old file alone but unused (its path is
        // cleared); the batch completes with the others.
        {"a picture that is not a PNG is left out of its batch and keeps the old file",
         "/feed/",
         {},
         notAPicture,
         {"rulesloadMoreAppResponce=" + notAPicture, "downloadmoreapps=true",
          "downloadCompletemoregameName0=true", "downloadCompletemoregameName1=false",
          "ImagePathmoregameName0.png=~moregameName0.png", "ImagePathmoregameName1.png=",
          "moregameName1=App 1", "moregamelinkget1=market://details?id=app1", "internetoff=true"},
         {"moregameName0.png=30", "moregameName1.png=3"},
         2},
        {"an oversize picture is left out of its batch and keeps the old file",
         "/feed/",
         hugeLandscape,
         {},
         {"rulesloadBiggerBannerResponce=" + hugeLandscape, "downloadBigBanner=true",
          "gameName0=Bubble Bath", std::string("BiggBannerlinkget0=") + kLink,
          "downloadComplete1gameName0=true", "downloadComplete1gameName1=false",
          "ImagePathgameName0.png=~gameName0.png", "ImagePathgameName1.png="},
         {"gameName0.png=21", "gameName1.png=3"},
         2},
        {"a picture that redirects to a file is left out of its batch",
         "/feed/",
         {},
         moreAppsWithImages({"@/img/30.png", "@/to-file.png"}),
         {"downloadmoreapps=true", "ImagePathmoregameName0.png=~moregameName0.png",
          "ImagePathmoregameName1.png="},
         {"moregameName0.png=30", "moregameName1.png=3"},
         2},
        {"picture URLs that are not http or https are never fetched",
         "/feed/",
         {},
         otherSchemes,
         {"rulesloadMoreAppResponce=" + otherSchemes, "downloadmoreapps=true",
          "ImagePathmoregameName0.png=~moregameName0.png", "ImagePathmoregameName1.png=",
          "ImagePathmoregameName2.png=", "ImagePathmoregameName3.png=",
          "downloadCompletemoregameName3=false", "moregamelinkget3=market://details?id=app3"},
         {"moregameName0.png=30", "moregameName1.png=3", "moregameName2.png=none"},
         1},
        {"a missing big-banner picture leaves the rest of the big banner and the more apps",
         "/feed/",
         goneBanner,
         moreAppsDoc(2, 2),
         {"rulesloadBiggerBannerResponce=" + goneBanner, "downloadBigBanner=true",
          "ImagePathgameName0.png=", "ImagePathgameName1.png=~gameName1.png",
          "downloadComplete1gameName0=false", "downloadComplete1gameName1=true",
          "downloadmoreapps=true", "moregameName1=App 1"},
         {"moregameName1.png=31", "gameName1.png=22"},
         4},
    };
}

// Runs a real server beside a test engine. SetUp installs the routes, the test body fills in the
// documents and issues the requests, settle drives frames until the transfers end, and TearDown
// puts the shared Promotion object back. Handlers run on the server's threads, so what they share
// with the test body is guarded by the mutex.
class PromotionFeed : public ::testing::TestWithParam<FeedCase> {
protected:
    // This socket supplies the address for the cases whose feed is "refused".
    PromotionFeed() : refusing(RawSocket::Mode::BoundOnly) {}

    void SetUp() override {
        // Promotion is a single object shared by the tests of this program, so what an earlier
        // test left in it must go before this one starts.
        Promotion::instance()->reset();
        auto& http = server.server();
        // Runs ahead of route matching, so it also sees requests no route answers, such as
        // /gone.png. Returning Unhandled lets the normal routing go on.
        http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
            std::lock_guard lock(mutex);
            // The length test comes first because size() - 4 would wrap around for a path shorter
            // than the suffix.
            if (req.path.size() > 4 && req.path.compare(req.path.size() - 4, 4, ".png") == 0)
                ++pictureRequests;
            return httplib::Server::HandlerResponse::Unhandled;
        });
        // One route serves both documents: the optional 2 in the pattern matches either name, and
        // the captured name picks the body.
        http.Get(R"(/feed/(mobileGameAd2?\.xml))",
                 [this](const httplib::Request& req, httplib::Response& res) {
                     // Held until the handler returns, because `body` below is a reference into
                     // the fixture and is read when the content is set.
                     std::lock_guard lock(mutex);
                     const bool big = req.matches[1].str() == "mobileGameAd.xml";
                     const auto& body = big ? bigBody : moreBody;
                     res.set_content(body, "text/xml");
                 });
        http.Get(R"(/img/(\d+)\.png)", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(pngBytes(std::stoi(req.matches[1].str())), "image/png");
        });
        // The content type claims a picture, so only the bytes themselves show that it is not one.
        http.Get("/not-a-picture.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html>this is not a picture</html>", "image/png");
        });
        // The body begins with a real PNG one pixel wide, so its start looks right and the extra 9
        // MiB make the difference.
        http.Get("/huge.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(pngBytes(1) + std::string(9 * 1024 * 1024, 'x'), "image/png");
        });
        // `secret` is read when a request arrives, not when the route is installed. It is assigned
        // at the end of SetUp, before the test body makes its first request.
        http.Get("/to-file.png", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file://" + secret.string());
        });
        // Answers both document names under this base with the same redirect. The target is a
        // well-formed banner document, so following it would store gameName0=Secret, while the
        // case expects gameName0 to stay unset.
        http.Get(R"(/to-file/.*)", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file://" + secret.string());
        });
        http.Get(R"(/slow/.*)", [this](const httplib::Request&, httplib::Response& res) {
            // The provider never signals an end of the body. The answer goes on, one byte and then
            // half a second, until the client gives up or write or pause returns false.
            res.set_chunked_content_provider("text/xml",
                                             [this](std::size_t, httplib::DataSink& sink) {
                                                 return sink.write("<", 1) && server.pause(500ms);
                                             });
        });
        server.start();

        // writableDir() ends with a slash, so the first parent_path only removes that slash and
        // the second goes up a folder: "/t/w/" becomes "/t/w" and then "/t". The file thus lies
        // beside the writable folder, not in it.
        secret = fs::path(env.writableDir()).parent_path().parent_path() / "secret.xml";
        std::ofstream(secret) << bigBannerDoc({"Secret"});
    }

    void TearDown() override {
        // Limits and feed address live in the shared object too, so the case's own values must not
        // reach later tests.
        Promotion::instance()->reset();
        Promotion::instance()->setLimits(Promotion::Limits{});
        Promotion::instance()->setFeedBase(Promotion::defaultFeedBase());
        // The handlers use the mutex, the bodies and the counter, which are declared after the
        // server and so destroyed before it. Stopping the server here happens while they still
        // exist.
        server.stop();
    }

    // Frames until every transfer and report is done, at most 20 s of real time.
    bool settle() {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline) {
            env.frames(1);
            // Both conditions are needed. A transfer may have ended while its report still waits
            // in the main-thread queue, and running the report of a document is what leads to the
            // picture transfers. An idle network alone would end the wait too early.
            if (env.engine().network().idle() && env.engine().mainThread().empty())
                return true;
            // Leaves processor time to the transfers and the server instead of spinning through
            // frames.
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }

    // An ASSERT in a helper returns from the helper only; the test itself goes on, marked as
    // failed.
    void putPicture(const std::string& name, int width) {
        engine::Image image{width, 5, std::vector<std::uint8_t>(std::size_t(width) * 5 * 4, 9)};
        ASSERT_TRUE(engine::writePngFile(env.writableDir() + name, image));
    }

    // Gives text in each case, so it compares directly with the part after '=' in a picture
    // expectation. A file that exists but cannot be decoded gets its own answer and matches
    // neither a width nor "none".
    std::string pictureWidth(const std::string& name) const {
        const std::string path = env.writableDir() + name;
        if (!fs::exists(path))
            return "none";
        const auto image = engine::decodePngFile(path);
        return image ? std::to_string(image->width) : "not a picture";
    }

    // Declared first and therefore destroyed last, after the server and the socket.
    TestEngine env;
    LoopbackServer server;
    RawSocket refusing;
    fs::path secret;
    // Guards the two bodies and the picture count, which the server's threads and the test body
    // both use.
    std::mutex mutex;
    std::string bigBody, moreBody;
    int pictureRequests = 0;
};

// Each case goes through the same steps: fill in the documents, mark the settings and the folder
// with old values, issue the requests, wait, then compare settings, pictures, request count and
// leftovers.
TEST_P(PromotionFeed, StoresWhatTheFeedSays) {
    const FeedCase& c = GetParam();
    Promotion* promotion = Promotion::instance();
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
    auto expand = [&base](std::string text) {
        for (auto at = text.find('@'); at != std::string::npos; at = text.find('@', at + 1)) {
            text.replace(at, 1, base);
            at += base.size() - 1;
        }
        return text;
    };
    {
        std::lock_guard lock(mutex);
        // A document the case does not have becomes an empty body; it is not requested below
        // either.
        bigBody = expand(c.bigBanner.value_or(""));
        moreBody = expand(c.moreApps.value_or(""));
    }
    auto& store = engine::settings();
    // Known old responses show the difference between a response that was stored and one that was
    // left alone.
    keys::set(store, keys::rulesloadBiggerBannerResponce, "previous");
    keys::set(store, keys::rulesloadMoreAppResponce, "previous");
    // Lets the single-name case show that a feed without a second name does not overwrite the
    // second entry.
    store.setString("gameName1", "old");
    // Old files exist for the second entry of each kind only. The first entries start without a
    // file, so a picture found there was fetched in this case.
    putPicture("gameName1.png", kOldPicture);
    putPicture("moregameName1.png", kOldPicture);

    promotion->setFeedBase(c.feed == "refused" ? refusing.url("http", "/feed/") : base + c.feed);
    Promotion::Limits limits;
    // The slow server sends a byte every half second; everything else gets room to finish on a
    // loaded machine.
    limits.totalTimeout = c.feed == "/slow/" ? 2 : 30;
    promotion->setLimits(limits);
    // Both requests may be in flight at once; nothing waits between them. That is how the case
    // with a missing banner picture checks that one batch does not disturb the other.
    if (c.moreApps)
        promotion->callforMoreApps();
    if (c.bigBanner)
        promotion->callForLinks();
    // The checks below mean nothing while transfers still run, so a timeout ends the test here.
    ASSERT_TRUE(settle()) << "transfers still running";

    for (const auto& expected : c.settings) {
        const auto eq = expected.find('=');
        const std::string key = expected.substr(0, eq);
        std::string value = expected.substr(eq + 1);
        // The test for an empty value must come first, since front() on an empty string is
        // undefined. Such values are real expectations: "ImagePathgameName0.png=" asks for a path
        // that was cleared.
        if (!value.empty() && value.front() == '~')
            value = env.writableDir() + value.substr(1);
        else
            value = expand(value);
        // The default is the same "<unset>" the table uses, so a key never written matches that
        // expectation and differs from a key holding an empty string. Flags are compared as text
        // too, as "true" or "false".
        EXPECT_EQ(store.getString(key, "<unset>"), value) << key;
    }
    for (const auto& expected : c.pictures) {
        const auto eq = expected.find('=');
        EXPECT_EQ(pictureWidth(expected.substr(0, eq)), expected.substr(eq + 1))
            << expected.substr(0, eq);
    }
    if (c.pictureRequests >= 0) {
        std::lock_guard lock(mutex);
        EXPECT_EQ(pictureRequests, c.pictureRequests);
    }
    // Downloads go through files with these marks in their names. None may remain once the
    // transfers are done, whether they succeeded or failed.
    for (const auto& entry : fs::directory_iterator(env.writableDir())) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find(".incoming-"), std::string::npos) << "left behind: " << name;
        EXPECT_EQ(name.find(".part-"), std::string::npos) << "left behind: " << name;
    }
    EXPECT_EQ(promotion->batchesInFlight(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, PromotionFeed, ::testing::ValuesIn(feedCases()),
                         [](const ::testing::TestParamInfo<FeedCase>& param) {
                             // GoogleTest accepts only letters, digits and underscores here, so "a
                             // 404 stores nothing" becomes a_404_stores_nothing. Case names must
                             // remain distinct after this change. The cast is needed because
                             // isalnum is undefined for negative char values.
                             std::string name;
                             for (const char ch : param.param.name)
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

// ---- getData on its own

struct GetDataCase {
    const char* name;
    const char* text;
    // The tag name without its angle brackets.
    const char* field;
    std::vector<std::string> values;
};

// Pins getData down as a plain text scan, not an XML parser: values come back in document order
// and unaltered, and the first element that is not properly closed ends the list while the values
// before it are kept. Feeds depend on these details, for instance "<names>" counting as an opening
// tag for "name".
TEST(PromotionGetData, ReadsTheValuesOfOneField) {
    const GetDataCase cases[] = {
        {"one value", "<name>Bubble</name>", "name", {"Bubble"}},
        {"twice, the second with an attribute",
         "<name>A</name><name id=\"2\">B</name>",
         "name",
         {"A", "B"}},
        {"the only value lacks its closing tag", "<name>Bubble", "name", {}},
        {"a missing closing tag drops the rest", "<name>A</name><name>B<name>C", "name", {"A"}},
        {"a longer tag name that begins with the field", "<names>x</name>", "name", {"x"}},
        {"verbatim: no trimming, no entities", "<link> a&amp;b </link>", "link", {" a&amp;b "}},
        {"no nesting: the first closing tag ends it",
         "<name><name>in</name></name>",
         "name",
         {"<name>in"}},
        {"an opening tag without > ends the list", "<name>A</name><name", "name", {"A"}},
        {"empty values are values", "<image></image><image>x</image>", "image", {"", "x"}},
        {"other fields are ignored", "<link>l</link><name>n</name>", "name", {"n"}},
        {"nothing", "", "name", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Promotion::getData(c.text, c.field), c.values) << c.name;
}

// ---- The feed address

class PromotionAddress : public ::testing::Test {
protected:
    // The engine is a member and so already exists here; the reset runs with a live engine, as
    // does the one in TearDown.
    void SetUp() override { Promotion::instance()->reset(); }
    // Only the feed address needs restoring, since the tests built on this fixture do not change
    // the limits.
    void TearDown() override {
        Promotion::instance()->reset();
        Promotion::instance()->setFeedBase(Promotion::defaultFeedBase());
    }
    TestEngine env;
};

// With an empty address the calls fail without sending anything, but the failure is still reported
// through the main-thread queue. Callers therefore see it at the next frame, as with a failed
// transfer, and not inside their own call.
TEST_F(PromotionAddress, NoFeedMeansBothRequestsFailAtTheNextFrame) {
    Promotion* promotion = Promotion::instance();
    promotion->setFeedBase("");
    keys::set(engine::settings(), keys::rulesloadMoreAppResponce, "previous");
    promotion->callforMoreApps();
    promotion->callForLinks();
    EXPECT_TRUE(env.eventsNamed("http").empty()) << "nothing is sent";
    EXPECT_FALSE(env.engine().mainThread().empty()) << "the failures wait for the next frame";
    env.frames(1);
    EXPECT_TRUE(env.engine().mainThread().empty());
    // A request that was never sent must not touch the response stored earlier.
    EXPECT_EQ(engine::settings().getString(keys::rulesloadMoreAppResponce.name, ""), "previous");
    const auto lines = env.logLines();
    EXPECT_NE(
        std::find(lines.begin(), lines.end(),
                  "promotion feed mobileGameAd2.xml not requested: no promotion feed address"),
        lines.end());
}

// The document name is what follows the last slash of a request address, so a base given without a
// slash gets one and a folder that already has one gets no second.
TEST_F(PromotionAddress, BaseAddressesEndWithASlash) {
    Promotion* promotion = Promotion::instance();
    promotion->setFeedBase("https://feed.plumtwiggle.example/promo");
    EXPECT_EQ(promotion->feedBase(), "https://feed.plumtwiggle.example/promo/");
    EXPECT_EQ(Promotion::offlineFeedBase("/games/content"),
              "file:///games/content/promotion/feed/");
    EXPECT_EQ(Promotion::offlineFeedBase("/games/content/"),
              "file:///games/content/promotion/feed/");
    EXPECT_EQ(Promotion::defaultFeedBase().rfind("https://", 0), 0u);
}

TEST_F(PromotionAddress, TheRequestsCarryTheTagAndAreSkippedOnceThePicturesAreThere) {
    Promotion* promotion = Promotion::instance();
    RawSocket refusing(RawSocket::Mode::BoundOnly);
    promotion->setFeedBase(refusing.url("http", "/feed/"));
    promotion->callforMoreApps();
    promotion->callForLinks();
    // Sets by hand the flags that a completed batch would leave. No frame has run since the first
    // two calls, so the flags alone decide about the second pair.
    keys::set(engine::settings(), keys::downloadmoreapps, true);
    keys::set(engine::settings(), keys::downloadBigBanner, true);
    promotion->callforMoreApps();
    promotion->callForLinks();
    std::vector<std::string> sent;
    // Keeps the part of the address after its last slash, so the socket's changing port does not
    // enter the comparison.
    for (const auto& e : env.eventsNamed("http"))
        sent.push_back(e.field("url").substr(e.field("url").rfind('/') + 1) + " " + e.field("tag"));
    // Two entries for four calls: the second pair sent nothing. The order is that of the calls.
    EXPECT_EQ(sent, (std::vector<std::string>{"mobileGameAd2.xml Get Response",
                                              "mobileGameAd.xml Get Response"}));
    EXPECT_DOUBLE_EQ(env.engine().http().limits().connectTimeout, 4);
    // Lets the two refused requests come to an end while the engine still exists.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!env.engine().network().idle() && std::chrono::steady_clock::now() < deadline)
        env.frames(1);
}

// The offline feed: a file:// base lets in files of its own folder and nothing else.
TEST_F(PromotionAddress, AFileFeedFetchesPicturesOfItsOwnFolderOnly) {
    // The folder above the writable one. The feed and the file outside it are both placed below
    // it.
    const fs::path root = fs::path(env.writableDir()).parent_path().parent_path();
    const fs::path feed = root / "content" / "promotion" / "feed";
    fs::create_directories(feed / "pictures");
    const fs::path outside = root / "outside.png";
    {
        engine::Image image{7, 5, std::vector<std::uint8_t>(7 * 5 * 4, 1)};
        ASSERT_TRUE(engine::writePngFile((feed / "pictures" / "a.png").string(), image));
        ASSERT_TRUE(engine::writePngFile(outside.string(), image));
    }
    // The link's own path lies in the feed's folder while its target does not, so comparing the
    // text of the path would not be enough to refuse it.
    fs::create_symlink(outside, feed / "pictures" / "link.png");
    const std::string in = "file://" + (feed / "pictures" / "a.png").string();
    // Each address with whether its picture must arrive. The position gives the name it is stored
    // under, so the last one, index 6, belongs to moregameName6. That entry also shows that the
    // scheme's case does not matter, while a host name in the address is refused.
    const std::vector<std::pair<std::string, bool>> images = {
        {in, true},
        {"file://" + outside.string(), false},
        {"file://" + (feed / "pictures" / ".." / ".." / "outside.png").string(), false},
        {"file://" + (feed / "pictures" / "link.png").string(), false},
        {"file://" + (feed / "pictures" / "%2e%2e" / "a.png").string(), false},
        {"file://localhost" + (feed / "pictures" / "a.png").string(), false},
        {"FILE://" + (feed / "pictures" / "a.png").string(), true},
    };
    std::vector<std::string> urls;
    for (const auto& [url, allowed] : images)
        urls.push_back(url);
    {
        // The stream is closed at the end of this block, which puts the whole document on disk
        // before it is requested.
        std::ofstream doc(feed / "mobileGameAd2.xml");
        doc << moreAppsWithImages(urls);
    }
    Promotion* promotion = Promotion::instance();
    // Gives the address of the `feed` folder prepared above, since offlineFeedBase appends
    // promotion/feed/ to the content folder.
    promotion->setFeedBase(Promotion::offlineFeedBase((root / "content").string()));
    promotion->callforMoreApps();
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    do {
        env.frames(1);
    } while (!(env.engine().network().idle() && env.engine().mainThread().empty()) &&
             std::chrono::steady_clock::now() < deadline);
    for (std::size_t i = 0; i < images.size(); ++i) {
        const std::string file = "moregameName" + std::to_string(i) + ".png";
        EXPECT_EQ(fs::exists(env.writableDir() + file), images[i].second) << images[i].first;
        // A refused picture leaves an empty path, not a missing key: the default would read
        // "<unset>".
        EXPECT_EQ(engine::settings().getString(keys::ImagePath.nameWith(file), "<unset>"),
                  images[i].second ? env.writableDir() + file : "")
            << images[i].first;
    }
    EXPECT_TRUE(engine::settings().getBool(keys::downloadmoreapps.name, false))
        << "refused pictures leave the rest of the batch";
    // The name of the last app is stored although several pictures before it were refused.
    EXPECT_EQ(engine::settings().getString("moregameName6", ""), "App 6");
}

// A file:// feed in the test's own content folder, for cases that need no server.
class OfflineFeed : public PromotionAddress {
protected:
    // The base class resets the shared object first; its TearDown, inherited here, puts the
    // default feed address back afterwards.
    void SetUp() override {
        PromotionAddress::SetUp();
        root = fs::path(env.writableDir()).parent_path().parent_path() / "content";
        fs::create_directories(root / "promotion" / "feed" / "pictures");
        Promotion::instance()->setFeedBase(Promotion::offlineFeedBase(root.string()));
    }

    // The temporary stream is destroyed at the end of the statement, so the document is complete
    // on disk when this returns.
    void writeMoreApps(const std::string& document) {
        std::ofstream(root / "promotion" / "feed" / "mobileGameAd2.xml") << document;
    }

    // Stored in the feed's pictures folder, where a document reaches it by the relative address
    // "pictures/<name>".
    void writePicture(const std::string& name, int width, int height) {
        engine::Image image{width, height,
                            std::vector<std::uint8_t>(std::size_t(width) * height * 4, 7)};
        ASSERT_TRUE(engine::writePngFile((root / "promotion" / "feed" / "pictures" / name).string(),
                                         image));
    }

    // Requests the more-apps document and waits until every transfer and report is done.
    void fetchMoreApps() {
        // Running out of time is not reported here. The callers' checks on files and settings fail
        // instead.
        Promotion::instance()->callforMoreApps();
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        do {
            env.frames(1);
        } while (!(env.engine().network().idle() && env.engine().mainThread().empty()) &&
                 std::chrono::steady_clock::now() < deadline);
    }

    // Matches part of a line, so a caller can leave out what varies, such as a folder's path.
    bool logged(const std::string& text) const {
        const auto lines = env.logLines();
        return std::any_of(lines.begin(), lines.end(), [&text](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
    }

    // The content folder itself, not the folder above it.
    fs::path root;
};

struct StoredAppsCase {
    const char* name;
    int apps;                // apps the feed lists, each with a name and a link
    // Must be at least 1, because the test looks up the entry at stored - 1.
    std::size_t stored;      // name and link pairs stored
    // Compared with the whole log line, including the change between "app is" and "apps are".
    const char* droppedLine; // the one log line on the apps left out; "": none
};

void PrintTo(const StoredAppsCase& c, std::ostream* os) {
    *os << c.name;
}

// OfflineFeed already derives from the GoogleTest base class, so only the parameter interface is
// added. TestWithParam would bring in that base a second time.
class FeedStoredApps : public OfflineFeed, public ::testing::WithParamInterface<StoredAppsCase> {};

// Every app the feed lists is stored up to the bound, not only the popup's tiles; pictures
// are fetched for the tiles alone.
TEST_P(FeedStoredApps, StoresEveryAppUpToTheBound) {
    const StoredAppsCase& c = GetParam();
    // One file serves for each tile; the apps from index 11 on list no picture.
    writePicture("a.png", 20, 15);
    std::string doc = "<apps>\n";
    for (int i = 0; i < c.apps; ++i)
        doc += "<app><name>App " + std::to_string(i) + "</name>" +
               (i < 11 ? "<image>pictures/a.png</image>" : "") + "<link>market://details?id=app" +
               std::to_string(i) + "</link></app>\n";
    writeMoreApps(doc + "</apps>\n");
    fetchMoreApps();

    auto& store = engine::settings();
    std::size_t names = 0, links = 0;
    for (const auto& entry : store.entries()) {
        // Adds 1 when the key begins with the stem. Keys that merely contain it, such as
        // ImagePathmoregameName0.png, are not counted.
        names += entry.key.rfind(keys::moregameName.stem, 0) == 0;
        links += entry.key.rfind(keys::moregamelinkget.stem, 0) == 0;
    }
    EXPECT_EQ(names, c.stored);
    EXPECT_EQ(links, c.stored);
    // With 100 stored this checks entry 99, the last one kept, and the line for c.stored checks
    // that entry 100 was never written.
    const std::string last = std::to_string(c.stored - 1);
    EXPECT_EQ(store.getString("moregameName" + last, ""), "App " + last);
    EXPECT_EQ(store.getString("moregamelinkget" + last, ""), "market://details?id=app" + last);
    EXPECT_EQ(store.getString("moregameName" + std::to_string(c.stored), "<unset>"), "<unset>");
    EXPECT_TRUE(fs::exists(env.writableDir() + "moregameName10.png"));
    EXPECT_FALSE(fs::exists(env.writableDir() + "moregameName11.png"));
    EXPECT_TRUE(store.getBool(keys::downloadmoreapps.name, false));

    const auto lines = env.logLines();
    // Counts lines by a shared phrase, so a second message about dropped apps would be noticed
    // even with other numbers in it.
    const auto dropped = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find(" past the first ") != std::string::npos;
    });
    EXPECT_EQ(dropped, *c.droppedLine ? 1 : 0);
    if (*c.droppedLine) {
        EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(c.droppedLine)), 1)
            << c.droppedLine;
    }
}

// 101 apps leave out 101 - 100 = 1 and 4000 leave out 3900. Exactly 100 is still within the bound
// and logs nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, FeedStoredApps,
    ::testing::Values(
        StoredAppsCase{"AHundredStoreAHundred", 100, 100, ""},
        StoredAppsCase{"AHundredAndOneDropOne", 101, 100,
                       "promotion feed mobileGameAd2.xml: 1 app past the first 100 is not stored"},
        StoredAppsCase{
            "ThousandsStoreAHundred", 4000, 100,
            "promotion feed mobileGameAd2.xml: 3900 apps past the first 100 are not stored"}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// A kill mid-download leaves the files a picture is fetched into; the next run removes its own
// before its first batch, and nothing else.
TEST_F(OfflineFeed, LeftoversOfAKilledRunGoBeforeTheFirstBatch) {
    // True marks files that must be gone. The kept ones each miss one part of the pattern: no
    // number after ".incoming-", no number after the stem, another extension, or a name the
    // promotion does not use. The finished moregameName3.png stays as well.
    const std::vector<std::pair<std::string, bool>> files = {
        {"moregameName3.png.incoming-7.part-Ab12Cd", true},
        {"gameName1.png.incoming-12.part-000000", true},
        {"moregameName3.png.incoming-7", true},
        {"gameName0.png.incoming-12", true},
        {"moregameName3.png", false},
        {"photo.png.incoming-3", false},
        {"moregameName3.png.incoming-", false},
        {"moregameNameX.png.incoming-3", false},
        {"moregameName3.jpg.incoming-3", false},
        {"settings.sqlite.part", false},
    };
    for (const auto& entry : files)
        std::ofstream(env.writableDir() + entry.first) << "half";
    writePicture("a.png", 20, 15);
    writeMoreApps(moreAppsWithImages({"pictures/a.png"}));
    // The leftovers are still in place when this starts, so their removal has to come from this
    // first request.
    fetchMoreApps();

    for (const auto& [name, removed] : files)
        EXPECT_EQ(fs::exists(env.writableDir() + name), !removed) << name;
    EXPECT_TRUE(fs::exists(env.writableDir() + "moregameName0.png")) << "the batch still ran";
    EXPECT_TRUE(logged("removed 2 partial downloads left in "));
}

struct PictureBudgetCase {
    const char* name;
    // Entry i is written as <i>.png in the feed and arrives as moregameName<i>.png.
    std::vector<std::pair<int, int>> feed; // width and height of each more-apps picture
    // Entry i becomes gameName<i>.png in the writable folder before the fetch.
    std::vector<std::pair<int, int>> held; // the big banner's pictures already on disk
    std::size_t accepted;                  // how many of the feed's pictures arrive
    const char* expectedLog;               // a part of a log line; "" when all arrive
};

class FeedPictureBudget : public OfflineFeed,
                          public ::testing::WithParamInterface<PictureBudgetCase> {};

TEST_P(FeedPictureBudget, RefusesPicturesPastTheSideOrTheTotal) {
    const PictureBudgetCase& c = GetParam();
    std::vector<std::string> images;
    for (std::size_t i = 0; i < c.feed.size(); ++i) {
        writePicture(std::to_string(i) + ".png", c.feed[i].first, c.feed[i].second);
        images.push_back("pictures/" + std::to_string(i) + ".png");
    }
    // These pictures are in place before the request, because the total covers what is already on
    // disk and not only what the new feed brings.
    for (std::size_t i = 0; i < c.held.size(); ++i) {
        engine::Image image{
            c.held[i].first, c.held[i].second,
            std::vector<std::uint8_t>(std::size_t(c.held[i].first) * c.held[i].second * 4, 3)};
        ASSERT_TRUE(engine::writePngFile(
            env.writableDir() + "gameName" + std::to_string(i) + ".png", image));
    }
    writeMoreApps(moreAppsWithImages(images));
    fetchMoreApps();

    // Counts the pictures that arrive without saying which ones, so the outcome does not depend on
    // the order in which the transfers finish. For each picture the stored path must agree with
    // the file.
    std::size_t arrived = 0;
    for (std::size_t i = 0; i < c.feed.size(); ++i) {
        const std::string file = "moregameName" + std::to_string(i) + ".png";
        const bool there = fs::exists(env.writableDir() + file);
        arrived += there;
        EXPECT_EQ(engine::settings().getString(keys::ImagePath.nameWith(file), "<unset>"),
                  there ? env.writableDir() + file : "")
            << "a refused picture's path is cleared: " << file;
    }
    EXPECT_EQ(arrived, c.accepted);
    EXPECT_TRUE(engine::settings().getBool(keys::downloadmoreapps.name, false))
        << "a refused picture leaves the rest of the batch";
    if (*c.expectedLog) {
        EXPECT_TRUE(logged(c.expectedLog)) << "no log line with: " << c.expectedLog;
    }
}

// At four bytes a pixel, 1024 x 1024 takes 4 MiB, so four such pictures reach 16 MiB exactly and
// are accepted, and a fifth is refused. Two held by the big banner leave room for two of three.
// 1025 x 5 needs only 20,500 bytes, so it is refused for its side alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, FeedPictureBudget,
    ::testing::Values(
        PictureBudgetCase{"FullSide", {{1024, 1024}, {200, 150}}, {}, 2, ""},
        PictureBudgetCase{"TooWide",
                          {{1025, 5}, {200, 150}},
                          {},
                          1,
                          "1025 x 5 is larger than 1024 points a side"},
        PictureBudgetCase{"TooTall", {{5, 1025}}, {}, 0, "5 x 1025 is larger than 1024"},
        PictureBudgetCase{"FourFullPicturesFillTheTotal",
                          {{1024, 1024}, {1024, 1024}, {1024, 1024}, {1024, 1024}},
                          {},
                          4,
                          ""},
        PictureBudgetCase{"AFifthGoesPastIt",
                          {{1024, 1024}, {1024, 1024}, {1024, 1024}, {1024, 1024}, {1024, 1024}},
                          {},
                          4,
                          "1024 x 1024 would take the promotion's pictures past 16 MiB"},
        PictureBudgetCase{"TheBigBannersCount",
                          {{1024, 1024}, {1024, 1024}, {1024, 1024}},
                          {{1024, 1024}, {1024, 1024}},
                          2,
                          "past 16 MiB"}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// The downloader's workers must not outlive the engine whose queue they post to.
TEST(PromotionShutdown, EndingTheEngineMidBatchStopsTheBatch) {
    // Declared outside the engine's block, so the server keeps sending while the engine ends.
    LoopbackServer server;
    // The port is read when the request arrives; it is known only after start().
    server.server().Get(R"(/feed/mobileGameAd2\.xml)", [&server](const httplib::Request&,
                                                                 httplib::Response& res) {
        res.set_content(
            moreAppsWithImages({"http://127.0.0.1:" + std::to_string(server.port()) + "/slow.png"}),
            "text/xml");
    });
    server.server().Get("/slow.png", [&server](const httplib::Request&, httplib::Response& res) {
        // A picture that never completes, so its batch cannot finish by itself before the engine
        // ends.
        res.set_chunked_content_provider("image/png",
                                         [&server](std::size_t, httplib::DataSink& sink) {
                                             return sink.write("x", 1) && server.pause(100ms);
                                         });
    });
    server.start();
    Promotion* promotion = Promotion::instance();
    promotion->reset();
    {
        // Lives only to the end of this block. Its destruction in the middle of the download is
        // the step under test.
        TestEngine env;
        promotion->setFeedBase(server.url("/feed/"));
        promotion->callforMoreApps();
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        // The batch begins only after the document has arrived and been handled in a frame, so
        // frames must run until it shows up.
        while (promotion->batchesInFlight() == 0 && std::chrono::steady_clock::now() < deadline) {
            env.frames(1);
            std::this_thread::sleep_for(2ms);
        }
        // Without a batch in flight, ending the engine would prove nothing, so the test stops
        // here.
        ASSERT_EQ(promotion->batchesInFlight(), 1u);
    }
    EXPECT_EQ(promotion->batchesInFlight(), 0u) << "the engine's end dropped the batch";
    TestEngine next; // a new engine gets a new downloader
    // An empty address is enough to exercise the second engine: the failure has to pass through
    // its queue, and no server is involved.
    promotion->setFeedBase("");
    promotion->callforMoreApps();
    next.frames(1);
    EXPECT_EQ(promotion->batchesInFlight(), 0u);
    // This test has no fixture to restore the shared object, so it puts the default address back
    // itself.
    promotion->setFeedBase(Promotion::defaultFeedBase());
    server.stop();
}

} // namespace
