// A changed song is never lost without a word: quitting and loading ask
// first, and a run that dies leaves the song in the recovery file that the
// next start offers.
#include <sys/wait.h>

#include <regex>
#include <string>

#include "e2e/run_program.h"
#include "files/recovery_file.h"

namespace stepstaff::test {
namespace {

using Unsaved = ProgramRun;

const char* kStart = "wait 2000\nkey esc\nwait 300\n";
// One note played on the MIDI keyboard: the song has changed.
const char* kEdit = "midi 90 3C 40\nwait 100\nmidi 80 3C 00\nwait 300\n";
const char* kQuitPrompt = "not saved: save (y) quit (q) cancel (ESC)";
const char* kLoadPrompt = "not saved: save (y) load (l) cancel (ESC)";

bool shows(const std::string& screen, const std::string& text) { return screen.find(text) != std::string::npos; }

TEST_F(Unsaved, QuittingAndLoadingAskAndEachAnswerDoesWhatItSays) {
  struct Case {
    const char* name;
    bool edit;
    const char* action;
    const char* prompt;  // what p.txt shows, null when nothing asked
    bool ended;          // the run ended before after.txt
    bool saved;          // tune.mid was written
    bool selector;       // after.txt shows the file selector
  };
  const Case cases[] = {
      {"quit, unchanged", false, "key grph+q\n", nullptr, true, false, false},
      {"quit, cancelled (other keys wait)", true, "key grph+q\nkey x\ntext p.txt\nkey esc\n", kQuitPrompt, false,
       false, false},
      {"quit without saving", true, "key grph+q\ntext p.txt\nkey q\n", kQuitPrompt, true, false, false},
      {"quit after saving", true, "key grph+q\ntext p.txt\nkey y\nwait 300\ntype tune\\r\n", kQuitPrompt, true, true,
       false},
      {"quit, the save cancelled", true, "key grph+q\ntext p.txt\nkey y\nwait 300\nkey esc\n", kQuitPrompt, false,
       false, false},
      {"quit, the save failed", true,
       "key grph+q\ntext p.txt\nkey y\nwait 300\ntype no/such/tune\\r\nwait 500\nkey esc\n", kQuitPrompt, false,
       false, false},
      {"window closed, unchanged", false, "close\n", nullptr, true, false, false},
      {"window closed, quit", true, "close\nwait 300\ntext p.txt\nkey q\n", kQuitPrompt, true, false, false},
      {"window closed, cancelled", true, "close\nwait 300\ntext p.txt\nkey esc\n", kQuitPrompt, false, false, false},
      {"load, unchanged", false, "key f1\n", nullptr, false, false, true},
      {"load without saving", true, "key f1\ntext p.txt\nkey l\n", kLoadPrompt, false, false, true},
      {"load after saving", true, "key f1\ntext p.txt\nkey y\nwait 300\ntype tune\\r\n", kLoadPrompt, false, true,
       true},
      {"load, cancelled", true, "key f1\ntext p.txt\nkey esc\n", kLoadPrompt, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::string script = std::string(kStart) + (c.edit ? kEdit : "") + c.action + "wait 500\ntext after.txt\n";
    ASSERT_EQ(run(script), 0) << read_file("stderr.txt");
    if (c.prompt) {
      EXPECT_TRUE(shows(read_file("p.txt"), c.prompt)) << read_file("p.txt");
    }
    EXPECT_EQ(!exists("after.txt"), c.ended);
    EXPECT_EQ(exists("tune.mid"), c.saved);
    if (!c.ended) {
      EXPECT_FALSE(shows(read_file("after.txt"), "not saved")) << "the question is gone";
      EXPECT_EQ(shows(read_file("after.txt"), "new_file"), c.selector) << read_file("after.txt");
    }
    if (c.ended) {
      EXPECT_FALSE(exists(kRecoveryName)) << "a clean end leaves no recovery file";
    }
  }
}

// The run's exit: its code, or -(the signal) that killed it.
int status_of(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status); }

// A file without its opening tempo (700000 µs), key and time records; empty
// when one is missing.
std::string without_head_records(std::string file) {
  const std::string records[] = {std::string("\x00\xFF\x51\x03\x0A\xAE\x60", 7),
                                 std::string("\x00\xFF\x59\x02\x00\x00", 6),
                                 std::string("\x00\xFF\x58\x04\x04\x02\x00\x00", 8)};
  for (const std::string& r : records) {
    size_t at = file.find(r);
    if (at == std::string::npos) return "";
    file.erase(at, r.size());
  }
  return file;
}

class Recovery : public ProgramRun {
 protected:
  int run_status(const std::string& script) {
    write_file("script.txt", script);
    // exec: the signal that ends the program is the run's own, not a shell's.
    std::string cmd = "cd '" + dir_.string() + "' && STEPSTAFF_SCRIPT=script.txt exec '" +
                      std::string(STEPSTAFF_BINARY) + "' >stdout.txt 2>stderr.txt";
    return status_of(std::system(cmd.c_str()));
  }
};

TEST_F(Recovery, TheFileIsWrittenAfterTheChangeAndGoesWithACleanEnd) {
  struct Case {
    const char* name;
    std::string script;
    int exit;  // exit code, or minus the signal
    bool left;  // the recovery file is there after the run
  };
  const std::string edited = std::string(kStart) + kEdit;
  const Case cases[] = {
      {"killed before the delay", edited + "wait 1000\nsignal kill\n", -9, false},
      {"killed after the delay", edited + "wait 4000\nsignal kill\n", -9, true},
      {"killed while unchanged", std::string(kStart) + "wait 4000\nsignal kill\n", -9, false},
      {"a clean quit", edited + "wait 4000\nkey grph+q\nkey q\n", 0, false},
      {"the window closed", edited + "wait 4000\nclose\nwait 300\nkey q\n", 0, false},
      {"the note taken out again, then killed", edited + "wait 4000\nkey bs\nwait 500\nsignal kill\n", -9, false},
      {"a save, then killed",
       edited + "wait 4000\nkey f2\nwait 300\ntype tune\\r\nwait 4000\nsignal kill\n", -9, false},
      {"SIGTERM at once", edited + "signal term\n", 0, true},
      {"SIGINT at once", edited + "signal int\n", 0, true},
      {"SIGHUP at once", edited + "signal hup\n", 0, true},
      {"SIGTERM while unchanged", std::string(kStart) + "signal term\n", 0, false},
      {"SIGTERM while asked", edited + "key grph+q\nsignal term\n", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    EXPECT_EQ(run_status(c.script + "wait 1000\ntext after.txt\n"), c.exit) << read_file("stderr.txt");
    EXPECT_FALSE(exists("after.txt")) << "the run went on";
    EXPECT_EQ(exists(kRecoveryName), c.left);
  }
}

TEST_F(Recovery, TheNextStartOffersTheKilledRunsSongAndLoadsItAsEdited) {
  // The edits: three notes and a song name; saved straight away in one run,
  // kept only by the recovery file in another.
  const std::string edits = std::string(kStart) + kEdit + "midi 90 40 50\nwait 100\nmidi 80 40 00\nwait 300\n" +
                            "key f3\nwait 300\ntype hello\\r\nwait 300\n" + kEdit;
  ASSERT_EQ(run_status(edits + "key f2\nwait 300\ntype direct\\r\nwait 500\nkey grph+q\n"), 0);
  const std::string direct = read_file("direct.mid");
  ASSERT_FALSE(direct.empty());
  std::filesystem::remove(dir_ / "direct.mid");

  ASSERT_EQ(run_status(edits + "wait 4000\nsignal kill\n"), -9);
  ASSERT_TRUE(exists(kRecoveryName));
  // The offer leads the list; the song it loads counts as changed, so a quit
  // asks again, and its save (under a name of its own) removes the file.
  ASSERT_EQ(run_status("wait 2000\ntext list.txt\nkey down\nkey enter\nwait 1000\ntext song.txt\n"
                       "key grph+q\ntext p.txt\nkey y\nwait 300\ntype back\\r\nwait 500\n"),
            0)
      << read_file("stderr.txt");
  EXPECT_TRUE(std::regex_search(text_row("list.txt", 3), std::regex("recover (\\d\\d:\\d\\d|\\d\\d-\\d\\d)")))
      << text_row("list.txt", 3);
  EXPECT_TRUE(shows(read_file("song.txt"), "hello")) << read_file("song.txt");
  EXPECT_TRUE(shows(read_file("p.txt"), kQuitPrompt));
  // Byte for byte, but for the order of the tempo, key and time records at
  // the top: the recovered song holds its tempo record already when its first
  // save puts the other two in.
  const std::string back = read_file("back.mid");
  EXPECT_EQ(back.size(), direct.size());
  ASSERT_FALSE(without_head_records(direct).empty());
  EXPECT_EQ(without_head_records(back), without_head_records(direct)) << "the recovered song is the edited one";
  EXPECT_FALSE(exists(kRecoveryName));
}

TEST_F(Recovery, ASongFromAFileComesBackUnderItsNameAndIsSavedOverIt) {
  ASSERT_EQ(run_status(std::string(kStart) + kEdit + "key f2\nwait 300\ntype song\\r\nwait 500\nkey grph+q\n"), 0);
  const std::string saved = read_file("song.mid");
  ASSERT_FALSE(saved.empty());
  // The selector lists new_file, then song.mid; a later edit of the file.
  const std::string edit = "wait 2000\nkey down\nkey down\nkey enter\nwait 1000\n"
                           "midi 90 43 30\nwait 100\nmidi 80 43 00\nwait 300\n";
  ASSERT_EQ(run_status(edit + "key f2\nwait 300\nkey y\nwait 500\nkey grph+q\n"), 0);
  const std::string direct = read_file("song.mid");
  ASSERT_NE(direct, saved);
  write_file("song.mid", saved);

  ASSERT_EQ(run_status(edit + "wait 4000\nsignal kill\n"), -9);
  EXPECT_EQ(read_file("song.mid"), saved);
  // f2 asks to write over song.mid; after that the song is saved, and GRPH+Q
  // quits without a question.
  ASSERT_EQ(run_status("wait 2000\nkey down\nkey enter\nwait 1000\nkey f2\nwait 300\ntext over.txt\nkey y\n"
                       "wait 500\nkey grph+q\nwait 500\ntext after.txt\n"),
            0);
  EXPECT_TRUE(shows(read_file("over.txt"), "over write (y)")) << read_file("over.txt");
  EXPECT_FALSE(exists("after.txt"));
  EXPECT_EQ(read_file("song.mid"), direct) << "the recovered song, saved as the edit would have been";
  EXPECT_FALSE(exists(kRecoveryName));
}

TEST_F(Recovery, AnOfferNotTakenStaysForTheNextStart) {
  ASSERT_EQ(run_status(std::string(kStart) + kEdit + "wait 4000\nsignal kill\n"), -9);
  const std::string kept = read_file(kRecoveryName);
  // ESC past the offer, then a clean quit of the untouched new song.
  ASSERT_EQ(run_status(std::string(kStart) + "key grph+q\n"), 0);
  EXPECT_EQ(read_file(kRecoveryName), kept);
}

}  // namespace
}  // namespace stepstaff::test
