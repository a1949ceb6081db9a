// plumtwiggle-sim: plays the game headless from a script, see docs/runner.md.

#include "ContentLocation.h"
#include "Runner.h"
#include "app/AppDelegate.h"
#include "bridge/NativeBridge.h"
#include "crosspromo/Promotion.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <jansson.h>

int main(int argc, char** argv) {
    std::string error;
    const auto line = sim::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc),
                                            sim::defaultContentDir(), error);
    if (!line) {
        std::cerr << "plumtwiggle-sim: " << error << "\n" << sim::usageText();
        return sim::kExitScriptError;
    }
    if (line->help) {
        std::cout << sim::usageText();
        return 0;
    }

    std::ifstream scriptFile;
    std::istream* script = &std::cin;
    std::string scriptName = "<stdin>";
    if (line->script != "-") {
        scriptFile.open(line->script);
        if (!scriptFile) {
            std::cerr << "plumtwiggle-sim: cannot read the script \"" << line->script << "\"\n";
            return sim::kExitScriptError;
        }
        script = &scriptFile;
        scriptName = line->script;
    }
    std::ofstream logFile;
    std::ostream* log = &std::cout;
    if (line->log != "-") {
        logFile.open(line->log, std::ios::binary | std::ios::trunc);
        if (!logFile) {
            std::cerr << "plumtwiggle-sim: cannot write the log \"" << line->log << "\"\n";
            return sim::kExitScriptError;
        }
        log = &logFile;
    }

    // No feed unless one is given, so that runs never depend on a network.
    Promotion::instance()->setFeedBase(line->options.feedUrl);
    sim::Runner runner(line->options, [](const sim::RunnerOptions& options) {
        return std::make_unique<AppDelegate>(options.room);
    });
    // `java NAME [JSON]` arrives the way the Java part sends it: one message text handed to the
    // library's native entry.
    runner.setJavaHandler([](const std::string& name, const std::string& jsonText) {
        json_t* message = json_object();
        json_object_set_new(message, "calling_method_name", json_string(name.c_str()));
        if (!jsonText.empty())
            json_object_set_new(message, "calling_method_params",
                                json_loads(jsonText.c_str(), JSON_DECODE_ANY, nullptr));
        char* text = json_dumps(message, JSON_COMPACT | JSON_ENSURE_ASCII);
        json_decref(message);
        bridge::NativeBridge::instance().handleMessageFromJava(text ? text : "");
        std::free(text);
    });
    return runner.run(*script, scriptName, *log, std::cerr);
}
