// SPDX-License-Identifier: MIT
// Libraries opened on first use: which name loads, what a missing library or function says,
// and that a library's functions load once however many threads ask.

#include "engine/SharedLibrary.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using engine::SharedLibrary;

namespace {

// The constructor tries its names in order and stops at the first that opens. The second row
// therefore starts with a missing name and still ends up with libm.
TEST(SharedLibrary, OpensTheFirstNameThatLoads) {
    struct Case {
        const char* what;
        // Initialising this member in a braced row extends the life of the list's backing array to
        // that of cases, so the loop can still read it.
        std::initializer_list<const char*> names;
        bool loaded;
        // After a success this is the one name that opened; after a failure it is all the names
        // tried, joined with ", ".
        std::string name;
    };
    const Case cases[] = {
        {"the versioned name", {"libm.so.6", "libno-such-library.so"}, true, "libm.so.6"},
        {"past a missing one", {"libno-such-library.so.9", "libm.so.6"}, true, "libm.so.6"},
        {"none loads",
         {"libno-such-a.so.1", "libno-such-b.so"},
         false,
         "libno-such-a.so.1, libno-such-b.so"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SharedLibrary library(c.names);
        EXPECT_EQ(library.loaded(), c.loaded);
        EXPECT_EQ(library.name(), c.name);
        if (c.loaded) {
            EXPECT_EQ(library.error(), "");
        } else {
            // The loader's own words for each name tried.
            for (const char* name : c.names)
                EXPECT_NE(library.error().find(name), std::string::npos) << library.error();
        }
    }
}

TEST(SharedLibrary, BindsFunctionsAndNamesTheMissingOne) {
    SharedLibrary libm{"libm.so.6"};
    double (*cosine)(double) = nullptr;
    ASSERT_TRUE(libm.bind(cosine, "cos")) << libm.error();
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);

    void (*missing)() = nullptr;
    EXPECT_FALSE(libm.bind(missing, "no_such_function"));
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(libm.error(), "libm.so.6 has no function no_such_function");

    SharedLibrary absent{"libno-such-library.so.3"};
    // A non-null start value makes the null check below prove that a failed bind clears the
    // pointer, not merely that it leaves it untouched.
    cosine = [](double) {
        return 2.0;
    };
    EXPECT_FALSE(absent.bind(cosine, "cos"));
    EXPECT_EQ(cosine, nullptr);
    EXPECT_NE(absent.error().find("libno-such-library.so.3"), std::string::npos);
}

// Each Api type is loaded once for the whole process: these count their loads.
struct Loads {
    // Atomic because load runs on whichever thread gets there first. Nothing resets the counter,
    // so it holds the total for the process.
    static inline std::atomic<int> calls{0};
    int value = 0;
    bool load(std::string&) {
        ++calls;
        value = 42;
        return true;
    }
};

struct Fails {
    static inline std::atomic<int> calls{0};
    bool load(std::string& why) {
        ++calls;
        why = "libno-such.so: cannot open shared object file";
        return false;
    }
};

TEST(SharedLibrary, FunctionsLoadOnceWhicheverThreadAsksFirst) {
    std::vector<const Loads*> got(8);
    std::vector<std::string> reasons(8);
    // Elements of char, not bool: vector<bool> packs bits together, and threads writing
    // neighbouring elements would race.
    std::vector<char> failedNull(8, 0);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < got.size(); ++i)
        threads.emplace_back([&, i] {
            std::string why;
            got[i] = engine::loadOnce<Loads>(why);
            failedNull[i] = engine::loadOnce<Fails>(reasons[i]) == nullptr;
        });
    // Joining first makes the threads' writes visible to the checks below.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(Loads::calls, 1);
    EXPECT_EQ(Fails::calls, 1);
    for (std::size_t i = 0; i < got.size(); ++i) {
        ASSERT_NE(got[i], nullptr);
        // One shared object comes back to all eight callers, and its 42 shows that load had
        // finished before they got it.
        EXPECT_EQ(got[i], got[0]);
        EXPECT_EQ(got[i]->value, 42);
        // Every caller of the failed load hears why, not only the first.
        EXPECT_TRUE(failedNull[i]);
        EXPECT_EQ(reasons[i], "libno-such.so: cannot open shared object file");
    }
}

} // namespace
