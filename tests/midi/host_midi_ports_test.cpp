// Which outside port the host ports connect to by themselves.
#include <gtest/gtest.h>

#include "platform/host_midi_ports.h"

namespace stepstaff::test {
using namespace platform;
namespace {

const std::vector<PortInfo> kPorts = {
    {"stepstaff:stepstaff 128:0", false, true},
    {"Midi Through:Midi Through Port-0 14:0", false, true},
    {"FLUID Synth (1234):Synth input port (1234:0) 129:0", false, false},
    {"Keystation 49:Keystation 49 MIDI 1 24:0", true, false},
    {"Launchkey:Launchkey MIDI 1 28:0", true, false},
};

struct Case {
  const char* name;
  std::vector<PortInfo> ports;
  const char* setting;
  int want;
};

class ChoosePort : public ::testing::TestWithParam<Case> {};

TEST_P(ChoosePort, Picks) {
  EXPECT_EQ(choose_port(GetParam().ports, GetParam().setting), GetParam().want);
}

const Case kCases[] = {
    {"SettingMatchesPartOfTheNameInAnyCase", kPorts, "fluid", 2},
    {"SettingFirstMatchWins", kPorts, "MIDI 1", 3},
    {"SettingNeverPicksOurOwn", kPorts, "stepstaff", -1},
    {"SettingWithoutMatch", kPorts, "nothing", -1},
    {"DefaultPrefersHardware", kPorts, "", 3},
    {"DefaultElseFirstOther", {kPorts[0], kPorts[1], kPorts[2]}, "", 2},
    {"DefaultNoneWhenOnlyOurs", {kPorts[0], kPorts[1]}, "", -1},
    {"NoPorts", {}, "", -1},
};

INSTANTIATE_TEST_SUITE_P(Ports, ChoosePort, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace stepstaff::test
