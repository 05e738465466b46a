#pragma once
// The help-context table: every window, menu and dialog that has a Help
// command names a numeric help context; the table turns it into a topic, the
// path of a page inside the manual with its folder separators written "%2F"
// ("Part_II_Assembling_Data_For_Analysis%2FWeb_Browser_and_Data_Miner.htm").
// A number outside the table gives the default topic, "First_Time_User.htm".
//
// A topic may name a section of its page after a '#'
// ("Analysis_Preferences_Likelihood_Analyses.htm#ml-gamma-parameter"): the
// page opens scrolled to the element of that id.
//
// The manual's start page opens the topic named in its address fragment
// ("index.htm#t=Introduction.htm", "index.htm#t=Page.htm&s=section"). The table is constant; safe on any thread.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zova {

inline constexpr char DefaultHelpTopic[] = "First_Time_User.htm";
// The relative private path of the manual's start page (unpacked per user).
inline constexpr char HelpStartPagePath[] = "Private/Help/zova_web_help/index.htm";
inline constexpr char HelpArchivePath[] = "Private/Help/zova_web_help.zip";

// The topic of a help context; never empty.
std::string HelpContextTopic(int32_t HelpContext);
// Every context of the table with its topic, in increasing context order.
const std::vector<std::pair<int32_t, std::string>>& HelpContextTable();
// The page's path inside the manual: "%2F" becomes "/", a section is dropped.
std::string HelpTopicToPath(const std::string& Topic);
// The help address: StartPage + "#t=" + the topic's page, + "&s=" + its
// section when it names one.
std::string HelpAddress(const std::string& StartPage, const std::string& Topic);

}  // namespace zova
