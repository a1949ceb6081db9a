// SPDX-License-Identifier: MIT
// HttpClient and Downloader against real servers on the loopback interface. The test thread
// plays the main thread: it drains the MainThreadQueue while it waits.

#include "LoopbackServer.h"
#include "TempDir.h"
#include "engine/MainThread.h"
#include "engine/Network.h"
#include "engine/Trace.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using engine::Downloader;
using engine::DownloadError;
using engine::DownloadUnit;
using engine::HttpClient;
using engine::HttpResponse;
using engine::TransferLimits;
using testsupport::LoopbackServer;
using testsupport::RawSocket;
namespace fs = std::filesystem;

// Written to a real file in SetUp, so a client that did follow a file URL would have a body to
// show and the empty-body checks would fail.
const std::string kSecret = "the-secret-file-content";
// Placed at a download's target beforehand, to show that a failed download leaves the old file
// whole.
const std::string kPrevious = "previous good content";

// An owned copy of one traced event. The typed getters look a field up and check which alternative
// it holds before reading it, so a missing field or one of another type gives a failed comparison
// instead of an exception.
struct TraceEvent {
    std::string name;
    std::map<std::string, engine::TraceValue, std::less<>> fields;

    std::string text(const std::string& key) const {
        const auto it = fields.find(key);
        return it != fields.end() && std::holds_alternative<std::string>(it->second)
                   ? std::get<std::string>(it->second)
                   : "<missing>";
    }
    std::optional<long long> number(const std::string& key) const {
        const auto it = fields.find(key);
        if (it == fields.end() || !std::holds_alternative<long long>(it->second))
            return std::nullopt;
        return std::get<long long>(it->second);
    }
    std::optional<bool> flag(const std::string& key) const {
        const auto it = fields.find(key);
        if (it == fields.end() || !std::holds_alternative<bool>(it->second))
            return std::nullopt;
        return std::get<bool>(it->second);
    }
};

// Keeps events in the order they arrive. There is no lock, so record and named must not run at the
// same time on different threads.
class TraceRecorder : public engine::TraceSink {
public:
    void record(std::string_view event, std::initializer_list<engine::TraceField> fields) override {
        TraceEvent recorded{std::string(event), {}};
        // Keys are copied into strings because the views and the initializer list need not outlive
        // this call. If a key occurs twice, the later value wins.
        for (const auto& field : fields)
            recorded.fields[std::string(field.key)] = field.value;
        events_.push_back(std::move(recorded));
    }
    // Returns copies, so a result does not grow with later events; call it again after more work
    // has been done.
    std::vector<TraceEvent> named(const std::string& name) const {
        std::vector<TraceEvent> matching;
        for (const auto& event : events_)
            if (event.name == name)
                matching.push_back(event);
        return matching;
    }

private:
    std::vector<TraceEvent> events_;
};

// A file that can't be opened reads as an empty string, the same as an empty file, so callers
// compare with text that isn't empty.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces any earlier content. The temporary stream closes at the end of the statement, so the
// text is on file before the function returns. Missing folders are not created.
void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string bodyText(const HttpResponse& response) {
    return std::string(response.body.begin(), response.body.end());
}

// Files left by an unfinished download anywhere below `folder`.
std::vector<std::string> partFiles(const fs::path& folder) {
    // Matches the marker anywhere in a name, which is looser than the rule removeStalePartials
    // follows, so an oddly named leftover is found too. The folder itself must exist, or the
    // iterator throws.
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().filename().string().find(".part-") != std::string::npos)
            found.push_back(entry.path().string());
    return found;
}

// Limits under which nothing ends on its own within a test; cases lower the one they probe.
TransferLimits patientLimits() {
    // A case that lowers one of these can then only pass in time if that limit works, because the
    // others are far longer than the test waits.
    TransferLimits limits;
    limits.connectTimeout = 30;
    limits.totalTimeout = 30;
    limits.lowSpeedBytesPerSecond = 1;
    limits.lowSpeedSeconds = 30;
    return limits;
}

// Shared setup for the client and downloader tests. The server answers on its own threads, the
// code under test posts its reports to mainThread, and the test thread delivers them by draining
// that queue in the pump helpers. Clients are locals of the test bodies, so they are gone before
// TearDown runs and before the queue and the activity counter they were given are destroyed.
class NetworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        secretPath = folder / "secret.txt";
        writeFile(secretPath, kSecret);
        // Routes are registered before the server starts, so no request can meet a half-filled
        // table.
        addRoutes(server.server());
        server.start();
        engine::setTraceSink(&traces);
    }

    void TearDown() override {
        // The sink is a plain pointer to a fixture member, so it has to be cleared before the
        // fixture is destroyed.
        engine::setTraceSink(nullptr);
        server.stop();
    }

    // The handlers run on server threads and capture the fixture, which is why the counters they
    // change are atomic and why the server has to stop before the fixture goes.
    void addRoutes(httplib::Server& http) {
        using httplib::DataSink;
        using httplib::Request;
        using httplib::Response;
        // Runs ahead of routing, so every hop of a redirect chain counts as a request of its own.
        // Returning Unhandled lets the normal route answer.
        http.set_pre_routing_handler([this](const Request&, Response&) {
            ++requests;
            return httplib::Server::HandlerResponse::Unhandled;
        });
        http.Get("/hello", [](const Request&, Response& res) {
            res.set_content("hello, plumtwiggle", "text/plain");
        });
        http.Get(R"(/echo/(\w+))", [](const Request& req, Response& res) {
            res.set_content(req.matches[1].str(), "text/plain");
        });
        http.Get(R"(/file/(\w+))", [](const Request& req, Response& res) {
            res.set_content("content of " + req.matches[1].str(), "application/octet-stream");
        });
        http.Get("/gone", [](const Request&, Response& res) {
            res.status = 404;
            res.set_content("gone", "text/plain");
        });
        http.Get("/error", [](const Request&, Response& res) {
            res.status = 500;
            res.set_content("broken", "text/plain");
        });
        http.Get("/to-file", [this](const Request&, Response& res) {
            res.set_redirect("file://" + secretPath.string());
        });
        // Points at the listening socket that no case may reach, so a followed redirect would show
        // up there as a pending connection.
        http.Get("/to-ftp", [this](const Request&, Response& res) {
            res.set_redirect(untouchable.url("ftp", "/hello"));
        });
        // Redirects to itself, so the number of requests seen equals the first one plus the
        // redirects followed.
        http.Get("/loop", [](const Request&, Response& res) { res.set_redirect("/loop"); });
        // The whole body is set at once, so its length is announced in the headers and a client
        // can know the size before any of the body arrives.
        http.Get(R"(/bytes/(\d+))", [](const Request& req, Response& res) {
            res.set_content(std::string(std::stoul(req.matches[1].str()), 'x'), "text/plain");
        });
        // Sends the same kind of body without announcing its length, so a size cap can only be
        // applied by counting what arrives.
        http.Get(R"(/chunked/(\d+))", [](const Request& req, Response& res) {
            const std::size_t total = std::stoul(req.matches[1].str());
            res.set_chunked_content_provider(
                "text/plain", [total](std::size_t sent, DataSink& sink) {
                    // The provider is called again with the bytes sent so far. For a total of
                    // 65537 it writes sixteen blocks of 4096, which makes 65536, and then a block
                    // of 1.
                    const std::string block(std::min<std::size_t>(4096, total - sent), 'x');
                    if (!sink.write(block.data(), block.size()))
                        return false;
                    // Marks the end of the chunked body. Without it the provider would be called
                    // again with nothing left to send.
                    if (sent + block.size() == total)
                        sink.done();
                    return true;
                });
        });
        // Sends one byte and then pauses for a second, so the connection keeps moving but stays
        // far below a minimum speed of 64 bytes a second.
        http.Get("/trickle", [this](const Request&, Response& res) {
            res.set_chunked_content_provider("text/plain", [this](std::size_t, DataSink& sink) {
                return sink.write("x", 1) && server.pause(1000ms);
            });
        });
        // Ends only when a write fails or the server is stopping. Four blocks of 16 KiB reach a 64
        // KiB cap exactly and the fifth goes over it.
        http.Get("/endless", [this](const Request&, Response& res) {
            res.set_chunked_content_provider("text/plain", [this](std::size_t, DataSink& sink) {
                const std::string block(16 * 1024, 'x');
                return sink.write(block.data(), block.size()) && !server.stopping();
            });
        });
        http.Get("/slow", [this](const Request&, Response& res) {
            // Counted when the handler starts, so a test can wait until transfers are really under
            // way before it destroys their owner.
            ++slowStarted;
            res.set_chunked_content_provider("text/plain", [this](std::size_t, DataSink& sink) {
                return sink.write("x", 1) && server.pause(50ms);
            });
        });
        // Announces more than it sends, then drops the connection.
        http.Get("/cut", [](const Request&, Response& res) {
            // The first call sends 10000 of the promised 100000 bytes; the second has offset 10000
            // and returns false. The 200 status has gone out by then, so the client sees a good
            // status on a failed transfer.
            res.set_content_provider(100000, "application/octet-stream",
                                     [](std::size_t offset, std::size_t, DataSink& sink) {
                                         const std::string block(10000, 'x');
                                         return offset == 0 &&
                                                sink.write(block.data(), block.size());
                                     });
        });
    }

    // Runs the main thread until `done` holds or `limit` has passed.
    bool pumpUntil(const std::function<bool()>& done, Clock::duration limit = 15s) {
        const auto end = Clock::now() + limit;
        // The condition is tested before the deadline, so a report delivered by the last drain
        // still counts even if the time ran out during the sleep.
        while (!done()) {
            if (Clock::now() >= end)
                return false;
            mainThread.drain();
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

    // Always runs for the full duration. Tests use it before checking that something did not
    // happen, to give a late or duplicate report time to arrive.
    void pumpFor(Clock::duration duration) {
        const auto end = Clock::now() + duration;
        while (Clock::now() < end) {
            mainThread.drain();
            std::this_thread::sleep_for(5ms);
        }
    }

    // Sends one GET and runs the main thread until its report arrived.
    HttpResponse fetch(HttpClient& client, const std::string& url) {
        // The optional tells a report that has not come from one that is empty. If the wait runs
        // out, the expectation fails and a default response is returned, so the caller's remaining
        // checks still run.
        std::optional<HttpResponse> response;
        client.send({url, "fetch", [&response](const HttpResponse& r) {
                         response = r;
                     }});
        EXPECT_TRUE(pumpUntil([&] { return response.has_value(); })) << url;
        return response.value_or(HttpResponse{});
    }

    testing_support::TempDir temp{"pt-network"};
    // Initialized from temp, so it has to be declared after it.
    const fs::path folder = temp.path();
    fs::path secretPath;
    engine::MainThreadQueue mainThread;
    engine::NetworkActivity activity;
    TraceRecorder traces;
    std::atomic<int> requests{0};
    std::atomic<int> slowStarted{0};
    RawSocket untouchable{RawSocket::Mode::Listening}; // no case may ever connect to it
    // Declared last and therefore destroyed first, while the counters and the socket its handlers
    // use still exist.
    LoopbackServer server;
};

// ---------------------------------------------------------------------------------------------
// HttpClient

TEST_F(NetworkTest, HttpGetDeliversStatusBodyAndTagOnTheMainThread) {
    HttpClient client(mainThread, activity);
    const std::string url = server.url("/hello");
    std::optional<HttpResponse> response;
    std::thread::id calledOn;
    client.send({url, "greeting", [&](const HttpResponse& r) {
                     response = r;
                     calledOn = std::this_thread::get_id();
                 }});
    // Reports are delivered by a drain and none has run since the send, so the count is still 1
    // even if the server has already answered.
    EXPECT_EQ(activity.inFlight(), 1) << "counted from the moment it is sent";

    ASSERT_TRUE(pumpUntil([&] { return response.has_value(); }));
    EXPECT_TRUE(response->succeeded);
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(bodyText(*response), "hello, plumtwiggle");
    EXPECT_EQ(response->tag, "greeting");
    EXPECT_EQ(response->url, url);
    EXPECT_EQ(response->error, "");
    // The callback ran inside this thread's drain, not on a thread of the client's own.
    EXPECT_EQ(calledOn, std::this_thread::get_id());
    EXPECT_TRUE(activity.idle());

    const auto events = traces.named("http");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].text("url"), url);
    EXPECT_EQ(events[0].text("tag"), "greeting");
    EXPECT_FALSE(events[0].number("status")) << "the first event is the send";
    EXPECT_EQ(events[1].text("url"), url);
    EXPECT_EQ(events[1].text("tag"), "greeting");
    // An absent field gives nullopt, which never equals a value, so this checks that the field is
    // there as well as what it holds.
    EXPECT_EQ(events[1].number("status"), 200);
    EXPECT_EQ(events[1].flag("ok"), true);
}

TEST_F(NetworkTest, HeldRequestsWaitUntilReleasedThenEachIsReportedOnce) {
    HttpClient client(mainThread, activity);
    client.hold();
    std::vector<std::string> bodies;
    for (const char* tag : {"first", "second", "third"})
        client.send(
            {server.url(std::string("/echo/") + tag), tag, [&bodies](const HttpResponse& r) {
                 bodies.push_back(bodyText(r));
             }});
    // Long enough for a loopback request to arrive if holding did not work.
    pumpFor(150ms);
    EXPECT_EQ(requests.load(), 0) << "nothing reaches the network while held";
    EXPECT_TRUE(bodies.empty());
    EXPECT_EQ(activity.inFlight(), 3) << "held requests are still in flight";

    client.release();
    ASSERT_TRUE(pumpUntil([&] { return bodies.size() == 3; }));
    // The wait above ends at three reports; this gives a fourth, unwanted one the chance to
    // appear.
    pumpFor(50ms);
    // Requests may finish in any order, so the bodies are sorted before they are compared.
    std::sort(bodies.begin(), bodies.end());
    EXPECT_EQ(bodies, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(requests.load(), 3);
    EXPECT_TRUE(activity.idle());
}

TEST_F(NetworkTest, AClientDestroyedWhileHoldingDropsItsRequests) {
    std::optional<HttpResponse> response;
    {
        HttpClient client(mainThread, activity);
        client.hold();
        client.send({server.url("/hello"), "held", [&](const HttpResponse& r) {
                         response = r;
                     }});
    }
    pumpFor(50ms);
    EXPECT_FALSE(response.has_value());
    EXPECT_EQ(requests.load(), 0);
    // The destroyed client must also give back the in-flight count of a request it never started,
    // or the activity would look busy forever.
    EXPECT_TRUE(activity.idle());
}

TEST_F(NetworkTest, EveryRequestGetsItsOwnReportExactlyOnce) {
    HttpClient client(mainThread, activity);
    const std::vector<std::string> tags{"alpha", "bravo", "charlie", "delta", "echo"};
    std::map<std::string, std::vector<std::string>> bodiesByTag;
    for (const auto& tag : tags)
        client.send({server.url("/echo/" + tag), tag, [&](const HttpResponse& r) {
                         EXPECT_TRUE(r.succeeded) << r.tag << ": " << r.error;
                         bodiesByTag[r.tag].push_back(bodyText(r));
                     }});
    EXPECT_EQ(activity.inFlight(), static_cast<int>(tags.size()));
    // The map's size counts different tags, so a duplicate report cannot end the wait while
    // another tag is still missing.
    ASSERT_TRUE(pumpUntil([&] { return bodiesByTag.size() == tags.size(); }));
    pumpFor(100ms); // a duplicate report would show up here
    for (const auto& tag : tags)
        EXPECT_EQ(bodiesByTag[tag], std::vector<std::string>{tag}) << tag;
    EXPECT_TRUE(activity.idle());
}

TEST_F(NetworkTest, FailedRequestsReportWhyAndFetchNothingForbidden) {
    // The port is bound but nobody listens on it, so connecting is refused while no other program
    // can take the port.
    RawSocket refusing(RawSocket::Mode::BoundOnly);
    TransferLimits fewRedirects;
    // The first request plus three followed redirects makes the 4 requests allowed in the redirect
    // loop row.
    fewRedirects.maxRedirects = 3;
    TransferLimits httpsOnly;
    httpsOnly.schemes = {"https"};
    // The server would answer at this address, so the row without a scheme fails because of the
    // missing scheme and not because of the target.
    const std::string hostAndPort = "127.0.0.1:" + std::to_string(server.port());

    struct Case {
        const char* name;
        std::string url;
        TransferLimits limits;
        long status;
        std::string body;
        int maxRequests; // HTTP requests the server may have seen
    };
    // The status is that of the last response received, or 0 if there was none: a refused redirect
    // leaves 302, and a scheme that is not allowed leaves 0. An error page such as "gone" is still
    // delivered as the body, but a body that was cut off is dropped.
    const std::vector<Case> cases{
        {"not found", server.url("/gone"), {}, 404, "gone", 1},
        {"server error", server.url("/error"), {}, 500, "broken", 1},
        {"connection refused", refusing.url("http", "/hello"), {}, 0, "", 0},
        {"cut off midway", server.url("/cut"), {}, 200, "", 1},
        {"redirect to a local file", server.url("/to-file"), {}, 302, "", 1},
        {"redirect to ftp", server.url("/to-ftp"), {}, 302, "", 1},
        {"redirect loop", server.url("/loop"), fewRedirects, 302, "", 4},
        {"file scheme", "file://" + secretPath.string(), {}, 0, "", 0},
        {"ftp scheme", untouchable.url("ftp", "/hello"), {}, 0, "", 0},
        {"no scheme", hostAndPort + "/hello", {}, 0, "", 0},
        {"scheme left out of the allowlist", server.url("/hello"), httpsOnly, 0, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter belongs to the fixture and would otherwise carry over from the row before.
        requests = 0;
        HttpClient client(mainThread, activity);
        client.setLimits(c.limits);
        const HttpResponse response = fetch(client, c.url);
        EXPECT_FALSE(response.succeeded);
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(bodyText(response), c.body);
        EXPECT_NE(response.error, "");
        EXPECT_LE(requests.load(), c.maxRequests);
        EXPECT_FALSE(untouchable.connectionPending());
        // Events pile up over the rows; the last one is the end of this row's request.
        EXPECT_EQ(traces.named("http").back().flag("ok"), false);
        EXPECT_TRUE(activity.idle());
    }
}

TEST_F(NetworkTest, StalledTransfersAreAbandonedWithinTheirLimits) {
    // The system completes the connection for a listening socket, but nothing here ever replies,
    // so the connect timeout can't end this case and the total timeout has to.
    RawSocket silent(RawSocket::Mode::Listening);
    RawSocket unreachable(RawSocket::Mode::Listening, 0);
    // With the backlog full, a further connection attempt stays pending, which leaves the connect
    // timeout to end it.
    unreachable.fillBacklog();

    // Each set lowers one kind of limit and leaves the rest patient, so a prompt end shows that
    // this very limit worked.
    TransferLimits shortTotal = patientLimits();
    shortTotal.totalTimeout = 1;
    TransferLimits lowSpeed = patientLimits();
    lowSpeed.lowSpeedBytesPerSecond = 64;
    lowSpeed.lowSpeedSeconds = 1;
    TransferLimits smallCap = patientLimits();
    smallCap.maxBytes = 64 * 1024;

    struct Case {
        const char* name;
        std::string url;
        TransferLimits limits;
        double connectTimeout; // set through setConnectTimeout when positive
        long status;
    };
    const std::vector<Case> cases{
        {"server never answers", silent.url("http", "/hello"), shortTotal, 0, 0},
        {"connection never completes", unreachable.url("http", "/hello"), patientLimits(), 1, 0},
        {"one byte a second", server.url("/trickle"), lowSpeed, 0, 200},
        {"endless body", server.url("/endless"), smallCap, 0, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpClient client(mainThread, activity);
        client.setLimits(c.limits);
        // Has to follow setLimits, which would put the patient connect timeout back.
        if (c.connectTimeout > 0)
            client.setConnectTimeout(c.connectTimeout);
        const auto start = Clock::now();
        const HttpResponse response = fetch(client, c.url);
        // Generous against limits of about one second, so a slow machine passes, yet far below the
        // patient values of 30.
        EXPECT_LT(Clock::now() - start, 6s);
        EXPECT_FALSE(response.succeeded);
        EXPECT_EQ(response.status, c.status);
        // What had arrived before the transfer was abandoned is not handed on, although the
        // trickling and endless rows did receive part of a body.
        EXPECT_TRUE(response.body.empty());
        EXPECT_NE(response.error, "");
        EXPECT_TRUE(activity.idle());
    }
}

TEST_F(NetworkTest, BodyCapHoldsWhetherOrNotTheLengthIsAnnounced) {
    struct Case {
        const char* path;
        bool succeeds;
    };
    // The cap is inclusive: exactly 65536 bytes pass and one more fails, whether the size is known
    // beforehand or found by counting.
    const std::vector<Case> cases{
        {"/bytes/65536", true},
        {"/bytes/65537", false},
        {"/chunked/65536", true},
        {"/chunked/65537", false},
    };
    TransferLimits limits;
    limits.maxBytes = 65536;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        HttpClient client(mainThread, activity);
        client.setLimits(limits);
        const HttpResponse response = fetch(client, server.url(c.path));
        EXPECT_EQ(response.succeeded, c.succeeds) << response.error;
        // Over the cap the body is empty, not cut to the first 65536 bytes.
        EXPECT_EQ(response.body.size(), c.succeeds ? limits.maxBytes : 0u);
    }
}

TEST_F(NetworkTest, LimitsAreKeptAndSetConnectTimeoutChangesOnlyThatLimit) {
    TransferLimits limits;
    limits.schemes = {"https"};
    limits.totalTimeout = 7;
    limits.maxRedirects = 2;
    limits.maxBytes = 1234;
    // Generic because HttpClient and Downloader take the same limit calls and must treat them
    // alike.
    const auto check = [&](auto& network) {
        network.setLimits(limits);
        // The fraction would expose a timeout stored in whole seconds, and 3.5 has an exact binary
        // form, so comparing for equality works.
        network.setConnectTimeout(3.5);
        const TransferLimits kept = network.limits();
        EXPECT_EQ(kept.schemes, limits.schemes);
        EXPECT_EQ(kept.connectTimeout, 3.5);
        EXPECT_EQ(kept.totalTimeout, limits.totalTimeout);
        EXPECT_EQ(kept.maxRedirects, limits.maxRedirects);
        EXPECT_EQ(kept.maxBytes, limits.maxBytes);
    };
    HttpClient client(mainThread, activity);
    check(client);
    Downloader downloader(mainThread, activity);
    check(downloader);
}

TEST_F(NetworkTest, DestroyingTheClientMidTransferReturnsPromptlyAndDeliversNothing) {
    auto client = std::make_unique<HttpClient>(mainThread, activity);
    int reports = 0;
    for (int i = 0; i < 3; ++i) // more than run at once, so one is still queued
        client->send({server.url("/slow"), "slow", [&](const HttpResponse&) {
                          ++reports;
                      }});
    // Wait for two running transfers, so that the destructor meets active work as well as queued
    // work.
    ASSERT_TRUE(pumpUntil([&] { return slowStarted.load() >= 2; }));

    const auto start = Clock::now();
    client.reset();
    // The slow route does not end its body by itself, so a destructor that waited for transfers to
    // finish would miss this bound.
    EXPECT_LT(Clock::now() - start, 3s);
    pumpFor(300ms);
    EXPECT_EQ(reports, 0);
    EXPECT_TRUE(activity.idle());
}

TEST_F(NetworkTest, ReportsQueuedWhenTheClientDiesAreDropped) {
    auto client = std::make_unique<HttpClient>(mainThread, activity);
    int reports = 0;
    client->send({server.url("/hello"), "", [&](const HttpResponse&) {
                      ++reports;
                  }});
    const auto end = Clock::now() + 10s;
    // Sleeps without draining on purpose: the report has to be in the queue but not yet delivered
    // when the client dies.
    while (mainThread.empty() && Clock::now() < end)
        std::this_thread::sleep_for(5ms);
    ASSERT_FALSE(mainThread.empty());

    // The queued report now outlives its client, and the drains that follow must skip it without
    // calling the callback.
    client.reset();
    pumpFor(100ms);
    EXPECT_EQ(reports, 0);
    EXPECT_TRUE(activity.idle());
}

TEST_F(NetworkTest, ACallbackMayDestroyItsClient) {
    auto client = std::make_unique<HttpClient>(mainThread, activity);
    int reports = 0;
    // Two requests are sent so that one is still outstanding when the first report destroys the
    // client; that other one must be dropped, which leaves the count at 1.
    for (int i = 0; i < 2; ++i)
        client->send({server.url("/hello"), "", [&](const HttpResponse&) {
                          ++reports;
                          // The client goes away while its own delivery is still on the stack, so
                          // the delivering code may not touch the client after the callback
                          // returns.
                          client.reset();
                      }});
    ASSERT_TRUE(pumpUntil([&] { return reports > 0; }));
    pumpFor(200ms);
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(activity.idle());
}

// ---------------------------------------------------------------------------------------------
// Downloader

struct Report {
    bool ok = false;
    std::string url;
    std::string path;
    std::string id;
    // Stays at its defaults for successes, so a test may print its message for either kind of
    // report.
    DownloadError error; // for failed ones

    // The batch report comes through the same onSuccess as the files, told apart by its empty url
    // and path; its id is then the batch's id.
    bool isBatch() const { return ok && url.empty() && path.empty(); }
};

class DownloadTest : public NetworkTest {
protected:
    // Successes and errors go into one list, so their order relative to each other is kept. The
    // callbacks capture the fixture, which must therefore outlive the downloader.
    void wire(Downloader& downloader) {
        downloader.onSuccess = [this](const std::string& url, const std::string& path,
                                      const std::string& id) {
            reports.push_back({true, url, path, id, {}});
        };
        downloader.onError = [this](const DownloadError& error) {
            reports.push_back({false, error.url, error.storagePath, error.customId, error});
        };
        // Notes only the calling thread. How often progress is reported is left open, so the set
        // may stay empty.
        downloader.onProgress = [this](double, double, const std::string&, const std::string&) {
            progressThreads.insert(std::this_thread::get_id());
        };
    }

    // Runs a batch to its batch report, then a little longer to catch anything after it.
    void runBatch(Downloader& downloader, std::vector<DownloadUnit> units,
                  const std::string& batchId) {
        downloader.batchDownload(std::move(units), batchId);
        // The batch report has to be the last entry. If a file's report followed it in the same
        // drain, this wait would run out and fail. A test that runs several batches has to clear
        // the list in between.
        EXPECT_TRUE(pumpUntil([&] {
            return !reports.empty() && reports.back().isBatch() && reports.back().id == batchId;
        }));
        pumpFor(100ms);
    }

    std::vector<Report> reports;
    std::set<std::thread::id> progressThreads;
};

TEST_F(DownloadTest, BatchReportsEachFileThenTheBatch) {
    Downloader downloader(mainThread, activity);
    wire(downloader);
    // One target already exists, so a successful download has to replace an old file as well as
    // create new ones.
    writeFile(folder / "c.bin", "stale");
    using Key = std::tuple<std::string, std::string, std::string>;
    // Files may finish in any order, so they are compared as sets; only the batch report has a
    // fixed place, after all three.
    std::set<Key> expected;
    std::vector<DownloadUnit> units;
    for (const std::string name : {"a", "b", "c"}) {
        units.push_back(
            {server.url("/file/" + name), (folder / (name + ".bin")).string(), "id-" + name});
        expected.insert({units.back().url, units.back().storagePath, units.back().customId});
    }
    runBatch(downloader, units, "batch-1");

    ASSERT_EQ(reports.size(), 4u);
    std::set<Key> reported;
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(reports[i].ok) << reports[i].error.message;
        reported.insert({reports[i].url, reports[i].path, reports[i].id});
    }
    EXPECT_EQ(reported, expected);
    EXPECT_TRUE(reports[3].isBatch());
    EXPECT_EQ(reports[3].id, "batch-1");
    // Dropping the three characters of "id-" leaves the name the route puts in its body: "id-a"
    // gives "content of a".
    for (const auto& unit : units)
        EXPECT_EQ(readFile(unit.storagePath), "content of " + unit.customId.substr(3));
    EXPECT_EQ(partFiles(folder), std::vector<std::string>{});

    const auto events = traces.named("download");
    ASSERT_EQ(events.size(), 3u);
    std::set<Key> traced;
    for (const auto& event : events) {
        EXPECT_EQ(event.flag("ok"), true);
        traced.insert({event.text("url"), event.text("path"), event.text("id")});
    }
    EXPECT_EQ(traced, expected);
    for (const auto& id : progressThreads)
        EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_TRUE(activity.idle());
}

TEST_F(DownloadTest, EmptyBatchStillGetsItsBatchReport) {
    Downloader downloader(mainThread, activity);
    wire(downloader);
    // With no files there is no last one whose end could trigger the batch report, yet a caller
    // waiting for it must still be told.
    runBatch(downloader, {}, "nothing");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].isBatch());
    EXPECT_TRUE(activity.idle());
}

TEST_F(DownloadTest, FailedFileLeavesWhatWasThereAndTheBatchStillEnds) {
    TransferLimits smallCap = patientLimits();
    smallCap.maxBytes = 64 * 1024;

    struct Case {
        const char* name;
        std::string url;
        TransferLimits limits;
        bool hadFile;      // a good file from before sits at the target
        bool folderExists; // the target's folder
        long status;
    };
    // The status is kept even when the transfer fails later, so the cut off and endless rows
    // expect 200. The missing folder row has a good URL but expects 0, because no response status
    // may be reported for it.
    const std::vector<Case> cases{
        {"not found", server.url("/gone"), {}, false, true, 404},
        {"server error over a good file", server.url("/error"), {}, true, true, 500},
        {"cut off midway", server.url("/cut"), {}, true, true, 200},
        {"endless body over the cap", server.url("/endless"), smallCap, true, true, 200},
        {"scheme not allowed", untouchable.url("ftp", "/file/x"), {}, true, true, 0},
        {"missing folder", server.url("/file/x"), {}, false, false, 0},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        // Each row gets a folder of its own, so the search for leftovers sees nothing from the
        // rows before.
        const fs::path here = folder / ("row" + std::to_string(row++));
        fs::create_directory(here);
        const fs::path target = c.folderExists ? here / "bad.bin" : here / "absent" / "bad.bin";
        if (c.hadFile)
            writeFile(target, kPrevious);
        const DownloadUnit bad{c.url, target.string(), "bad"};
        // Goes into the row's own folder, which exists even when the bad file's folder does not,
        // and its short body fits under the small cap, so it has to succeed in every row.
        const DownloadUnit good{server.url("/file/good"), (here / "good.bin").string(), "good"};

        Downloader downloader(mainThread, activity);
        downloader.setLimits(c.limits);
        wire(downloader);
        runBatch(downloader, {bad, good}, "batch");

        ASSERT_EQ(reports.size(), 3u);
        EXPECT_TRUE(reports[2].isBatch());
        EXPECT_EQ(reports[2].id, "batch");
        // The two files may finish in either order. If both had succeeded, failed would be the
        // second report and the next assertion would stop the test; if both had failed, the check
        // on succeeded.ok would catch it.
        const Report& failed = reports[0].ok ? reports[1] : reports[0];
        const Report& succeeded = reports[0].ok ? reports[0] : reports[1];
        ASSERT_FALSE(failed.ok);
        EXPECT_EQ(failed.error.url, bad.url);
        EXPECT_EQ(failed.error.storagePath, bad.storagePath);
        EXPECT_EQ(failed.error.customId, "bad");
        EXPECT_EQ(failed.error.batchId, "batch");
        EXPECT_EQ(failed.error.status, c.status);
        // Set even for a 404 or 500, where the server did send a complete answer.
        EXPECT_NE(failed.error.curlCode, 0);
        EXPECT_NE(failed.error.message, "");
        EXPECT_TRUE(succeeded.ok);
        EXPECT_EQ(succeeded.id, "good");
        EXPECT_EQ(readFile(good.storagePath), "content of good");

        // A failure may neither damage the earlier file nor leave a new one behind.
        if (c.hadFile)
            EXPECT_EQ(readFile(target), kPrevious);
        else
            EXPECT_FALSE(fs::exists(target));
        EXPECT_EQ(partFiles(here), std::vector<std::string>{});
        EXPECT_FALSE(untouchable.connectionPending());
        const auto events = traces.named("download");
        ASSERT_GE(events.size(), 2u);
        bool tracedFailure = false;
        // Traces pile up over the rows, so only the last two events belong to this batch, and the
        // bad file may be either of them. A missing flag is nullopt and does not equal false, so
        // it would not pass as a traced failure.
        for (auto it = events.end() - 2; it != events.end(); ++it)
            if (it->text("id") == "bad")
                tracedFailure = it->flag("ok") == false;
        EXPECT_TRUE(tracedFailure);
        EXPECT_TRUE(activity.idle());
    }
}

TEST_F(DownloadTest, DestroyingTheDownloaderMidTransferLeavesNoFilesAndNoReports) {
    auto downloader = std::make_unique<Downloader>(mainThread, activity);
    wire(*downloader);
    std::vector<DownloadUnit> units;
    for (const std::string name : {"a", "b", "c"})
        units.push_back({server.url("/slow"), (folder / (name + ".bin")).string(), name});
    downloader->batchDownload(units, "batch");
    ASSERT_TRUE(pumpUntil([&] { return slowStarted.load() >= 2; }));

    const auto start = Clock::now();
    downloader.reset();
    EXPECT_LT(Clock::now() - start, 3s);
    pumpFor(300ms);
    // The message is built only when the check fails, and the list is then not empty, so front is
    // valid there.
    EXPECT_TRUE(reports.empty()) << "first: " << reports.front().id;
    // Neither a finished target nor, by the next check, a partial file may remain from the running
    // or the queued transfers.
    for (const auto& unit : units)
        EXPECT_FALSE(fs::exists(unit.storagePath));
    EXPECT_EQ(partFiles(folder), std::vector<std::string>{});
    EXPECT_TRUE(activity.idle());
}

// What a killed process leaves: the downloader's own partial files go, nothing else does.
TEST(StalePartials, OnlyTheDownloadersOwnFilesDirectlyInTheFolderGo) {
    const testing_support::TempDir temp("pt-partials");
    const fs::path& folder = temp.path();
    // The flag says whether the file should go. A name qualifies when it ends in ".part-" plus
    // exactly six letters or digits and has something before that ending; the second row shows
    // that other dots and dashes in front do no harm.
    const std::vector<std::pair<std::string, bool>> files = {
        {"picture.png.part-Ab12Cd", true},
        {"moregameName3.png.incoming-7.part-zzzzzz", true},
        {"picture.png", false},
        {"picture.png.part-Ab12C", false},   // five characters
        {"picture.png.part-Ab12Cde", false}, // seven
        {"picture.png.part-Ab_2Cd", false},  // not mkstemp's alphabet
        {".part-Ab12Cd", false},             // no file it was for
        {"notes.part", false},
        {"picture.part-Ab12Cd.png", false},
    };
    for (const auto& [name, removed] : files)
        writeFile(folder / name, "half");
    // From here on the names would qualify, but the entries are a folder, a file one level down
    // and a link, and all of them have to stay.
    fs::create_directory(folder / "folder.part-Ab12Cd");
    fs::create_directory(folder / "sub");
    writeFile(folder / "sub" / "below.png.part-Ab12Cd", "half");
    // The link leads to a regular file, so a check that followed links would wrongly take it for a
    // partial file.
    fs::create_symlink(folder / "picture.png", folder / "link.png.part-Ab12Cd");

    // The two are the first rows of the table, the only ones marked for removal.
    EXPECT_EQ(Downloader::removeStalePartials(folder.string()), 2u);
    for (const auto& [name, removed] : files)
        EXPECT_EQ(fs::exists(folder / name), !removed) << name;
    EXPECT_TRUE(fs::is_directory(folder / "folder.part-Ab12Cd"));
    EXPECT_TRUE(fs::exists(folder / "sub" / "below.png.part-Ab12Cd")) << "only the folder itself";
    // Looks at the link itself; exists would follow it and report on picture.png instead.
    EXPECT_TRUE(fs::is_symlink(folder / "link.png.part-Ab12Cd"));
    // A folder that does not exist counts as nothing to remove and must not throw.
    EXPECT_EQ(Downloader::removeStalePartials((folder / "nowhere").string()), 0u);
}

} // namespace
