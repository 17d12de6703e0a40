/*
 * Adds two script commands to a runner, one that closes the ad on screen and one that checks which
 * ad is showing; both keep references to the host or network for later calls.
 */
#include "qa/ad_commands.h"

#include "qa/script.h"
#include "sim/sim_ads.h"

namespace wr {

void addAdScriptCommands(ScriptRunner& runner, ScriptHost& host, SimAdNetwork& network) {
    using Result = ScriptRunner::Result;
    using Status = ScriptRunner::Status;
    runner.addCommand("ad-close", 0, 0, [&host, &network](const std::vector<std::string>&) {
        if (!network.closeCover()) return Result{Status::Error, "no ad with a close button on screen", {}};
        host.frame();
        return Result{};
    });
    runner.addCommand("expect ad", 1, 1, [&network](const std::vector<std::string>& a) {
        // The cover's value is the index here, so these words must stay in its enum's order.
        static const char* names[] = {"NONE", "rewarded", "interstitial"};
        const std::string got = names[static_cast<int>(network.cover())];
        // An unknown word is an Error; a known word that does not match is Failed.
        if (a[0] != "NONE" && a[0] != "rewarded" && a[0] != "interstitial")
            return Result{Status::Error, "expect ad takes NONE, rewarded or interstitial", {}};
        if (got == a[0]) return Result{};
        return Result{Status::Failed, "expected ad " + a[0] + ", got " + got, {}};
    });
}

}  // namespace wr
