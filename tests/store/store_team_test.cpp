// A store that a team shares: passwords never shown or saved where others
// read them, members who may only read, several programs at once, imports
// taken back, servers that never answer, and the list of imports to come
// under faults. Most cases run zelkor-cli as a user would.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "gpsdata/fix_time.h"
#include "store/season_store.h"
#include "store/store_address.h"
#include "store/store_keeper.h"
#include "store/store_password.h"
#include "store_backend.h"
#include "app/paths.h"
#include "support/cli_run.h"
#include "support/collar_sim.h"
#include "support/gps_image.h"
#include "support/process.h"
#include "util/sha256.h"

namespace zelkor {
namespace {

using testing::StoreTarget;
using testing::TempDir;

struct CliRun {
  int exit = -2;
  std::string out, err;
  double seconds = 0;
};

// zelkor-cli with extra environment; stdout and stderr kept apart.
CliRun Cli(const TempDir& work, std::vector<std::string> args, std::map<std::string, std::string> env = {},
        int timeoutMs = 120000) {
  static int counter = 0;
  const std::string tag = std::to_string(++counter);
  env.emplace("ZELKOR_XMODEM_TIMEOUT_MS", "2000");
  args.insert(args.begin(), "zelkor-cli");
  const auto start = std::chrono::steady_clock::now();
  testing::Process p(std::string(ZELKOR_BIN_DIR) + "/zelkor-cli", args, env, work.file("cli" + tag + ".out"),
                     work.file("cli" + tag + ".err"));
  CliRun r;
  r.exit = p.wait(timeoutMs);
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.out = TempDir::ReadFile(work.file("cli" + tag + ".out"));
  r.err = TempDir::ReadFile(work.file("cli" + tag + ".err"));
  return r;
}

// `count` fixes of a collar every two hours from fix number `first` on.
std::vector<uint8_t> Season(uint16_t collar, int first, int count) {
  std::vector<GpsBlockFields> fixes;
  for (int i = first; i < first + count; ++i) {
    const int64_t t = DaysFromCivil(2026, 5, 1) * 86400 + i * 7200 + 30;
    int y, mo, d;
    CivilFromDays(t / 86400, &y, &mo, &d);
    const int rest = static_cast<int>(t % 86400);
    fixes.push_back(testing::FixAt(y - 2000, mo, d, rest / 3600, rest % 3600 / 60, rest % 60, 45.0 + i * 0.0001, true,
                                   110.0, false));
  }
  return testing::GpsImage(fixes, collar);
}

std::string Sha(const std::string& path) {
  const std::string bytes = TempDir::ReadFile(path);
  return Sha256Hex(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// A login role on the test server, dropped with the object (declare it
// before the store whose database names it, so that it goes after).
struct Role {
  std::string name;
  std::string password;
  explicit Role(const std::string& stem) {
    std::random_device random;
    name = stem + std::to_string(random() % 1000000);
    password = "S3cret:" + std::to_string(random()) + "@x/y";
    std::string error;
    auto admin = OpenPostgres(testing::PostgresServerUrl(), &error);
    EXPECT_TRUE(admin && admin->run("CREATE ROLE " + name + " LOGIN PASSWORD '" + password + "'", {}, nullptr,
                                    nullptr, &error))
        << error;
  }
  ~Role() {
    std::string error;
    if (auto admin = OpenPostgres(testing::PostgresServerUrl(), &error)) admin->runScript("DROP ROLE IF EXISTS " + name, &error);
  }
  // The store's target as this role: "user=zelkor" replaced.
  std::string as(const std::string& target) const {
    std::string t = target;
    t.replace(t.find("user=zelkor"), 11, "user=" + name);
    return t;
  }
};

// A TCP port that takes connections and never says a word.
struct SilentServer {
  int fd = -1;
  int port = 0;
  SilentServer() {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd, 64);
    socklen_t n = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    port = ntohs(a.sin_port);
  }
  ~SilentServer() { close(fd); }
  std::string target() const { return "postgresql://ana@127.0.0.1:" + std::to_string(port) + "/zelkor"; }
};

const char kUnreachable[] = "postgresql:///zelkor?host=/nonexistent/socket";

TEST(StoreAddress, EveryFormOfPasswordIsMaskedAndTakenOut) {
  struct Case {
    std::string target, masked, without, password;
  } cases[] = {
      {"postgresql://ana:S3cret@db.example.org/zelkor", "postgresql://ana:***@db.example.org/zelkor",
       "postgresql://ana@db.example.org/zelkor", "S3cret"},
      {"postgresql://ana@/teamdb?host=/run/pg&password=S3cret", "postgresql://ana@/teamdb?host=/run/pg&password=***",
       "postgresql://ana@/teamdb?host=/run/pg", "S3cret"},
      {"postgres://db/zelkor?password=S3cret&sslmode=require", "postgres://db/zelkor?password=***&sslmode=require",
       "postgres://db/zelkor?sslmode=require", "S3cret"},
      {"postgresql://ana:p%40ss@h:5432/db?sslmode=require", "postgresql://ana:***@h:5432/db?sslmode=require",
       "postgresql://ana@h:5432/db?sslmode=require", "p@ss"},
      // Unencoded '/' and '@' in a password: all of it hidden all the same.
      {"postgresql://ana:pa/ss@w@db/zelkor", "postgresql://ana:***@db/zelkor", "postgresql://ana@db/zelkor",
       "pa/ss@w"},
      {"host=db dbname=zelkor password=S3cret user=ana", "host=db dbname=zelkor password=*** user=ana",
       "host=db dbname=zelkor user=ana", "S3cret"},
      {"host=db password = 'S3 cr\\'et' user=ana", "host=db password = *** user=ana", "host=db user=ana",
       "S3 cr'et"},
      {"service=team", "service=team", "service=team", ""},
      {"postgresql://ana@db.example.org/zelkor", "postgresql://ana@db.example.org/zelkor",
       "postgresql://ana@db.example.org/zelkor", ""},
      {"/data/zelkor.sqlite", "/data/zelkor.sqlite", "/data/zelkor.sqlite", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MaskPassword(c.target), c.masked) << c.target;
    std::string password;
    EXPECT_EQ(WithoutPassword(c.target, &password), c.without) << c.target;
    EXPECT_EQ(password, c.password) << c.target;
  }
  EXPECT_TRUE(IsPostgresTarget("service=team"));
  EXPECT_FALSE(IsPostgresTarget("/data/a=b.sqlite"));
  EXPECT_EQ(TargetUser("postgresql://db/zelkor?user=ana"), "ana");
  EXPECT_EQ(TargetUser("host=db user='ana b'"), "ana b");
}

TEST(PasswordFile, AnEntryIsReplacedOthersKeptAndTheFileReadableByItsOwnerAlone) {
  TempDir home;
  const std::string path = home.file("pgpass");
  setenv("PGPASSFILE", path.c_str(), 1);
  home.write("pgpass", "# the team's\nother:5432:db:bob:x\ndb.example.org:*:zelkor:ana:old\n");
  chmod(path.c_str(), 0644);
  std::string error;
  ASSERT_TRUE(SavePasswordInFile("postgresql://ana@db.example.org/zelkor", "n:e\\w", &error)) << error;
  EXPECT_EQ(home.read("pgpass"),
            "# the team's\nother:5432:db:bob:x\ndb.example.org:*:zelkor:ana:n\\:e\\\\w\n");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_TRUE(SavePasswordInFile("host=/run/pg port=5433 user=ana", "pw", &error)) << error;
  EXPECT_NE(home.read("pgpass").find("\n/run/pg:5433:*:ana:pw\n"), std::string::npos) << home.read("pgpass");
  EXPECT_FALSE(SavePasswordInFile("service=team", "pw", &error));
  EXPECT_NE(error.find("service file"), std::string::npos) << error;
  unsetenv("PGPASSFILE");
  const char* was = std::getenv("HOME");
  const std::string saved = was ? was : "";
  setenv("HOME", home.dir().c_str(), 1);
  EXPECT_EQ(PasswordFilePath(), home.file(".pgpass"));
  setenv("HOME", saved.c_str(), 1);
}

class Team : public ::testing::TestWithParam<std::string> {};

TEST_P(Team, SixProgramsImportingIntoANewStoreAtOnceAllSucceedAndKeepEachFixOnce) {
  TempDir work;
  std::vector<std::string> files;
  for (int i = 0; i < 6; ++i) {
    files.push_back(work.file("part" + std::to_string(i) + ".gps"));
    work.writeBytes("part" + std::to_string(i) + ".gps", Season(21, i * 50, 100));
  }
  for (int round = 0; round < 3; ++round) {
    StoreTarget where(GetParam());
    std::vector<std::unique_ptr<testing::Process>> runs;
    for (int i = 0; i < 6; ++i) {
      const std::string tag = std::to_string(round) + "-" + std::to_string(i);
      runs.push_back(std::make_unique<testing::Process>(
          std::string(ZELKOR_BIN_DIR) + "/zelkor-cli",
          std::vector<std::string>{"zelkor-cli", "db", "import", files[static_cast<size_t>(i)], "--db",
                                   where.target(), "--data-dir", work.file("data" + tag)},
          std::map<std::string, std::string>{}, work.file(tag + ".out"), work.file(tag + ".err")));
    }
    for (int i = 0; i < 6; ++i) {
      const std::string tag = std::to_string(round) + "-" + std::to_string(i);
      EXPECT_EQ(runs[static_cast<size_t>(i)]->wait(60000), 0) << "round " << round << ", program " << i << ": "
                                                               << work.read(tag + ".err");
    }
    std::string error;
    auto store = SeasonStore::Open(where.target(), &error);
    ASSERT_TRUE(store) << error;
    StoreCheck check;
    ASSERT_TRUE(store->check(&check, &error)) << error;
    EXPECT_TRUE(check.ok) << (check.problems.empty() ? "" : check.problems[0]);
    EXPECT_EQ(check.fixes, 350) << "fixes 0 to 349, each once";
    EXPECT_EQ(check.offloads, 6);
  }
}

TEST_P(Team, RemovingAnImportKeepsWhatAnotherImportHolds) {
  StoreTarget where(GetParam());
  TempDir& work = where.dir();
  work.writeBytes("a.gps", Season(7, 0, 100));
  work.writeBytes("b.gps", Season(7, 50, 100));
  work.writeBytes("c.gps", Season(8, 0, 10));
  const std::string data = work.file("data");
  const CliRun in = Cli(work, {"db", "import", work.file("a.gps"), work.file("b.gps"), work.file("c.gps"), "--db",
                            where.target(), "--data-dir", data});
  ASSERT_EQ(in.exit, 0) << in.err;
  const CliRun list = Cli(work, {"db", "imports", "--collar", "7", "--db", where.target(), "--data-dir", data});
  ASSERT_EQ(list.exit, 0) << list.err;
  std::istringstream rows(list.out);
  std::string header, a, b;
  std::getline(rows, header);
  std::getline(rows, a);
  std::getline(rows, b);
  EXPECT_EQ(header, "import\tcollar\twhen\tfrom\tfixes\tonly here\tconfirmed");
  const std::string idA = a.substr(0, a.find('\t')), idB = b.substr(0, b.find('\t'));
  EXPECT_NE(a.find("\t100\t50\tno"), std::string::npos) << a;

  const CliRun gone = Cli(work, {"db", "remove", "--offload", idA, "--db", where.target(), "--data-dir", data});
  ASSERT_EQ(gone.exit, 0) << gone.err;
  EXPECT_EQ(gone.out, "Import " + idA + " removed with the 50 fixes no other import holds.\n");
  std::string error;
  {
    auto store = SeasonStore::Open(where.target(), &error);
    ASSERT_TRUE(store) << error;
    std::vector<StoredCollar> collars;
    ASSERT_TRUE(store->collars(&collars, &error)) << error;
    ASSERT_EQ(collars.size(), 2u);
    EXPECT_EQ(collars[0].fixes, 100) << "what b.gps holds, fixes 50 to 149";
    EXPECT_EQ(collars[0].firstFix, "2026-05-05T04:00:30Z");
    StoreCheck check;
    ASSERT_TRUE(store->check(&check, &error));
    EXPECT_TRUE(check.ok) << (check.problems.empty() ? "" : check.problems[0]);
  }
  const CliRun unsure = Cli(work, {"db", "remove", "--collar", "8", "--db", where.target(), "--data-dir", data});
  EXPECT_EQ(unsure.exit, 64);
  EXPECT_NE(unsure.err.find("add --yes"), std::string::npos) << unsure.err;
  const CliRun collar = Cli(work, {"db", "remove", "--collar", "8", "--yes", "--db", where.target(), "--data-dir", data});
  EXPECT_EQ(collar.exit, 0) << collar.err;
  EXPECT_EQ(collar.out, "Collar 8 removed: 1 imports and 10 fixes.\n");
  const CliRun last = Cli(work, {"db", "remove", "--offload", idB, "--db", where.target(), "--data-dir", data});
  EXPECT_NE(last.out.find("its collar had no other import and went too"), std::string::npos) << last.out;
  const CliRun none = Cli(work, {"db", "collars", "--db", where.target(), "--data-dir", data});
  EXPECT_EQ(none.out, "");
  // Dates are the calendar's: 31 February is refused, not read as 3 March.
  const CliRun feb = Cli(work, {"db", "fixes", "--collar", "7", "--from", "2026-02-31", work.file("x.csv"), "--db",
                             where.target(), "--data-dir", data});
  EXPECT_EQ(feb.exit, 64);
  EXPECT_NE(feb.err.find("not \"2026-02-31\""), std::string::npos) << feb.err;
  // Taken back, a file can come in again whole.
  const CliRun again = Cli(work, {"db", "import", work.file("a.gps"), "--db", where.target(), "--data-dir", data});
  EXPECT_NE(again.out.find("100 new fixes"), std::string::npos) << again.out << again.err;
}

TEST_P(Team, FixesWithoutATimeComeLastInAHistory) {
  StoreTarget where(GetParam());
  std::vector<GpsBlockFields> fixes = {testing::FixAt(26, 6, 2, 0, 0, 30, 45, true, 110, false),
                                       testing::FixAt(26, 13, 1, 0, 0, 30, 45.1, true, 110, false),
                                       testing::FixAt(26, 6, 1, 0, 0, 30, 45.2, true, 110, false)};
  std::string error;
  auto store = SeasonStore::Open(where.target(), &error);
  ASSERT_TRUE(store) << error;
  ImportResult r;
  ASSERT_TRUE(store->import(testing::GpsImage(fixes, 5), {"now", -1, "x.gps"}, &r, &error)) << error;
  std::vector<uint8_t> image;
  ASSERT_TRUE(store->history(5, std::nullopt, std::nullopt, &image, &error)) << error;
  ASSERT_EQ(image.size(), 64u + 3 * 32);
  EXPECT_EQ(DecodeGpsBlock(image.data() + 64).day, 1u);
  EXPECT_EQ(DecodeGpsBlock(image.data() + 96).day, 2u);
  EXPECT_EQ(DecodeGpsBlock(image.data() + 128).month, 13u) << "the fix without a real time, last";
}

INSTANTIATE_TEST_SUITE_P(Backends, Team, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

TEST(TeamServer, AMemberWhoMayOnlyReadListsAndExportsAndIsToldWhyNotMore) {
  Role reader("reader");
  StoreTarget where("PostgreSQL");
  TempDir& work = where.dir();
  work.writeBytes("a.gps", Season(31, 0, 40));
  const std::string data = work.file("data");
  ASSERT_EQ(Cli(work, {"db", "import", work.file("a.gps"), "--db", where.target(), "--data-dir", data}).exit, 0);
  std::string error;
  {
    auto admin = OpenPostgres(where.target(), &error);
    ASSERT_TRUE(admin) << error;
    const std::string db = where.target().substr(14, where.target().find('?') - 14);
    ASSERT_TRUE(admin->runScript("GRANT CONNECT ON DATABASE " + db + " TO " + reader.name + "; GRANT USAGE ON SCHEMA "
                                 "public TO " + reader.name + "; GRANT SELECT ON ALL TABLES IN SCHEMA public TO " +
                                 reader.name,
                                 &error))
        << error;
  }
  // The member's password in a password file of their own.
  setenv("PGPASSFILE", work.file("pgpass").c_str(), 1);
  ASSERT_TRUE(SavePasswordInFile(reader.as(where.target()), reader.password, &error)) << error;
  const std::map<std::string, std::string> env = {{"PGPASSFILE", work.file("pgpass")}};
  const std::string target = reader.as(where.target());

  const CliRun collars = Cli(work, {"db", "collars", "--db", target, "--data-dir", data}, env);
  EXPECT_EQ(collars.exit, 0) << collars.err;
  EXPECT_EQ(collars.out, "31\t40\t2026-05-01T00:00:30Z\t2026-05-04T06:00:30Z\n");
  const CliRun fixes = Cli(work, {"db", "fixes", "--collar", "31", work.file("out.csv"), "--db", target, "--data-dir", data},
                        env);
  EXPECT_EQ(fixes.exit, 0) << fixes.err;
  EXPECT_NE(work.read("out.csv").find("40 blocks translated"), std::string::npos);
  work.writeBytes("b.gps", Season(31, 40, 10));
  const CliRun import = Cli(work, {"db", "import", work.file("b.gps"), "--db", target, "--data-dir", data}, env);
  EXPECT_EQ(import.exit, 1);
  EXPECT_NE(import.err.find("this store is read-only for user " + reader.name), std::string::npos) << import.err;
  const CliRun remove = Cli(work, {"db", "remove", "--collar", "31", "--yes", "--db", target, "--data-dir", data}, env);
  EXPECT_NE(remove.err.find("this store is read-only for user " + reader.name), std::string::npos) << remove.err;
  auto store = SeasonStore::Open(target, &error);
  ASSERT_TRUE(store) << error;
  EXPECT_EQ(store->readOnlyReason(), "this store is read-only for user " + reader.name);
  unsetenv("PGPASSFILE");
}

TEST(TeamServer, ThePasswordAppearsNowhereButInThePasswordFile) {
  Role ana("ana");
  StoreTarget where("PostgreSQL");
  TempDir& work = where.dir();
  const std::string home = work.file("home");
  const std::string config = home + "/.config";
  std::filesystem::create_directories(config + "/Nalvik, Inc");
  const std::string target = ana.as(where.target());
  std::string error;
  {
    // The team lead makes the store and lets ana write to it.
    ASSERT_TRUE(SeasonStore::Open(where.target(), &error)) << error;
    auto admin = OpenPostgres(where.target(), &error);
    ASSERT_TRUE(admin) << error;
    ASSERT_TRUE(admin->runScript("GRANT USAGE ON SCHEMA public TO " + ana.name +
                                     "; GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO " +
                                     ana.name + "; GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO " + ana.name,
                                 &error))
        << error;
  }
  // As the desktop leaves things: the address in the settings, the password
  // in ~/.pgpass.
  std::ofstream(config + "/Nalvik, Inc/Zelkor.conf") << "[Store]\nDatabase=" << target << "\n";
  setenv("PGPASSFILE", (home + "/.pgpass").c_str(), 1);
  ASSERT_TRUE(SavePasswordInFile(target, ana.password, &error)) << error;
  unsetenv("PGPASSFILE");
  const std::map<std::string, std::string> env = {
      {"HOME", home}, {"XDG_CONFIG_HOME", config}, {"XDG_DATA_HOME", home + "/.local/share"},
      {"PGPASSFILE", home + "/.pgpass"}};
  // Only the desktop's setting names the store; the password comes from the file.
  work.writeBytes("a.gps", Season(41, 0, 20));
  std::vector<CliRun> runs;
  runs.push_back(Cli(work, {"db", "import", work.file("a.gps")}, env));
  EXPECT_EQ(runs.back().exit, 0) << runs.back().err;
  EXPECT_NE(runs.back().err.find("Store: PostgreSQL " + target), std::string::npos) << runs.back().err;
  runs.push_back(Cli(work, {"db", "check"}, env));
  EXPECT_EQ(runs.back().exit, 0) << runs.back().err;
  // A password on the command line is refused before anything else.
  std::string withPassword = target;
  withPassword.replace(withPassword.find("user="), 5, "password=" + ana.password + "&user=");
  runs.push_back(Cli(work, {"db", "collars", "--db", withPassword}, env));
  EXPECT_EQ(runs.back().exit, 1);
  EXPECT_NE(runs.back().err.find("password=***"), std::string::npos) << runs.back().err;
  EXPECT_NE(runs.back().err.find("PGPASSWORD, ~/.pgpass"), std::string::npos) << runs.back().err;
  // A wrong password says so, without it.
  std::ofstream(work.file("wrong")) << "*:*:*:*:Wr0ng-" << ana.password << "\n";
  chmod(work.file("wrong").c_str(), 0600);
  auto wrongEnv = env;
  wrongEnv["PGPASSFILE"] = work.file("wrong");
  runs.push_back(Cli(work, {"db", "collars"}, wrongEnv));
  EXPECT_EQ(runs.back().exit, 1);
  EXPECT_NE(runs.back().err.find("password authentication failed"), std::string::npos) << runs.back().err;
  for (const CliRun& r : runs) {
    EXPECT_EQ(r.out.find(ana.password), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find(ana.password), std::string::npos) << r.err;
  }
  // Nothing under HOME (settings, data folder, logs) holds it but ~/.pgpass.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(work.dir())) {
    if (!entry.is_regular_file() || entry.path() == home + "/.pgpass" || entry.path() == work.file("wrong")) continue;
    EXPECT_EQ(TempDir::ReadFile(entry.path().string()).find(ana.password), std::string::npos) << entry.path();
  }
  struct stat st {};
  ASSERT_EQ(stat((home + "/.pgpass").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(TeamServer, TheCommandLineUsesTheDesktopsStoreUnlessToldOtherwise) {
  StoreTarget where("PostgreSQL");
  TempDir& work = where.dir();
  std::filesystem::create_directories(work.file("config/Nalvik, Inc"));
  std::ofstream(work.file("config/Nalvik, Inc/Zelkor.conf")) << "[Store]\nDatabase=" << where.target() << "\n";
  const std::map<std::string, std::string> env = {{"XDG_CONFIG_HOME", work.file("config")}};
  work.writeBytes("a.gps", Season(51, 0, 30));
  const std::string data = work.file("data");
  const CliRun in = Cli(work, {"db", "import", work.file("a.gps"), "--data-dir", data}, env);
  ASSERT_EQ(in.exit, 0) << in.err;
  EXPECT_NE(in.err.find("Store: PostgreSQL " + where.target()), std::string::npos) << in.err;
  EXPECT_FALSE(std::filesystem::exists(data + "/zelkor.sqlite")) << "nothing went to the local store";
  std::string error;
  auto store = SeasonStore::Open(where.target(), &error);
  ASSERT_TRUE(store) << error;
  std::vector<StoredCollar> collars;
  ASSERT_TRUE(store->collars(&collars, &error));
  ASSERT_EQ(collars.size(), 1u);
  EXPECT_EQ(collars[0].fixes, 30);
  // --db names another store for one command.
  const CliRun local = Cli(work, {"db", "collars", "--db", work.file("other.sqlite"), "--data-dir", data}, env);
  EXPECT_EQ(local.exit, 0) << local.err;
  EXPECT_NE(local.err.find("Store: SQLite " + work.file("other.sqlite")), std::string::npos) << local.err;
}

TEST(TeamServer, AServerThatNeverAnswersFailsInTimeAndTheCollarKeepsItsData) {
  SilentServer silent;
  TempDir work;
  work.writeBytes("a.gps", Season(61, 0, 10));
  testing::Sim sim({"--fixes", "50", "--id", "3201"});
  ASSERT_TRUE(sim.ready());
  const uint32_t pointer = sim.pointer();
  CliRun import, offload, interrupted;
  std::thread a([&] {
    import = Cli(work, {"db", "import", work.file("a.gps"), "--db", silent.target(), "--data-dir", work.file("d1")});
  });
  std::thread b([&] {
    offload = Cli(work, {"offload", "--port", "1", "--out", "deer", "--reset", "--db", silent.target(), "--data-dir",
                         work.file("d2")},
                  {{"ZELKOR_COM1", sim.link()}});
  });
  std::thread c([&] {
    // Ctrl+C while it connects.
    testing::Process p(std::string(ZELKOR_BIN_DIR) + "/zelkor-cli",
                       {"zelkor-cli", "db", "collars", "--db", silent.target(), "--data-dir", work.file("d3")}, {},
                       work.file("c.out"), work.file("c.err"));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const auto sent = std::chrono::steady_clock::now();
    p.signal(SIGINT);
    interrupted.exit = p.wait(10000);
    interrupted.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
  });
  a.join();
  b.join();
  c.join();
  EXPECT_EQ(import.exit, 1) << import.err;
  EXPECT_LT(import.seconds, 15.0);
  EXPECT_NE(import.err.find("cannot be opened"), std::string::npos) << import.err;
  EXPECT_EQ(offload.exit, 5) << offload.err;
  EXPECT_LT(offload.seconds, 60.0);
  EXPECT_EQ(sim.pointer(), pointer) << "not erased: the store does not hold the fixes";
  EXPECT_NE(offload.err.find("zelkor-cli send reset --port 1"), std::string::npos) << offload.err;
  EXPECT_EQ(ReadPendingImports(work.file("d2") + "/").size(), 1u) << "the backup waits for the store";
  EXPECT_EQ(interrupted.exit, 130);
  EXPECT_LT(interrupted.seconds, 2.0) << "Ctrl+C during a connect";
}

TEST(PendingList, TwoOffloadsAtOnceWithTheStoreAwayBothWaitAndGoInLater) {
  testing::Sim one({"--fixes", "30", "--id", "3301", "--seed", "1"});
  testing::Sim two({"--fixes", "40", "--id", "3302", "--seed", "2"});
  ASSERT_TRUE(one.ready() && two.ready());
  TempDir work;
  const std::string data = work.file("data");
  CliRun a, b;
  std::thread ta([&] {
    a = Cli(work, {"offload", "--port", "1", "--out", "one", "--db", kUnreachable, "--data-dir", data},
            {{"ZELKOR_COM1", one.link()}});
  });
  std::thread tb([&] {
    b = Cli(work, {"offload", "--port", "2", "--out", "two", "--db", kUnreachable, "--data-dir", data},
            {{"ZELKOR_COM2", two.link()}});
  });
  ta.join();
  tb.join();
  ASSERT_EQ(a.exit, 0) << a.err;
  ASSERT_EQ(b.exit, 0) << b.err;
  EXPECT_EQ(ReadPendingImports(data + "/").size(), 2u) << TempDir::ReadFile(PendingImportsPath(data + "/"));
  // db import alone takes in what waits.
  const CliRun in = Cli(work, {"db", "import", "--data-dir", data});
  EXPECT_EQ(in.exit, 0) << in.err;
  EXPECT_NE(in.err.find("2 waiting offloads went into the store; 0 still wait."), std::string::npos) << in.err;
  EXPECT_TRUE(ReadPendingImports(data + "/").empty());
  const CliRun collars = Cli(work, {"db", "collars", "--data-dir", data});
  EXPECT_NE(collars.out.find("3301\t30\t"), std::string::npos) << collars.out;
  EXPECT_NE(collars.out.find("3302\t40\t"), std::string::npos) << collars.out;
}

TEST(PendingList, WhenTheListCannotBeWrittenNoMessageClaimsItWasAndTheCollarKeepsItsData) {
  testing::Sim sim({"--fixes", "30", "--id", "3401"});
  ASSERT_TRUE(sim.ready());
  const uint32_t pointer = sim.pointer();
  TempDir work;
  const std::string data = work.file("data") + "/";
  std::string error;
  ASSERT_TRUE(PrepareDataFolders(data, &error)) << error;
  // The list already fills what the disk allows: the next line does not fit.
  const std::string filler(200000, '#');
  work.write("data/Backup/GPS Data/pending-imports.txt", filler + "\n");
  const testing::CliResult r = testing::RunProgram(
      work.dir(),
      {"zelkor-cli", "offload", "--port", "1", "--out", "deer", "--reset", "--db", kUnreachable, "--data-dir", data},
      {{"ZELKOR_COM1", sim.link()}}, static_cast<long long>(filler.size() + 1));
  EXPECT_EQ(r.exit, 5) << r.err;
  EXPECT_NE(r.err.find("the backup could not be listed for later: import "), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("remembered"), std::string::npos) << r.err;
  EXPECT_EQ(sim.pointer(), pointer);
  EXPECT_TRUE(ReadPendingImports(data).empty());
}

TEST(SqliteStore, AnotherProgramsFileIsRefusedAndLeftByteForByte) {
  TempDir work;
  const std::string foreign = work.file("theirs.sqlite");
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(foreign.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE birds (name TEXT); INSERT INTO birds VALUES ('kea');", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  const std::string marked = work.file("marked.sqlite");
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(marked.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db,
                 "PRAGMA application_id = 1234; CREATE TABLE schema_version (version INTEGER); CREATE TABLE fixes (x); "
                 "CREATE TABLE offloads (y);",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  work.write("notes.sqlite", "field notes, not a database\n");
  for (const std::string& file : {foreign, marked, work.file("notes.sqlite")}) {
    const std::string before = Sha(file);
    const CliRun r = Cli(work, {"db", "collars", "--db", file, "--data-dir", work.file("data")});
    EXPECT_EQ(r.exit, 1) << file;
    EXPECT_NE(r.err.find(file), std::string::npos) << r.err;
    EXPECT_EQ(Sha(file), before) << file << " changed";
    EXPECT_FALSE(std::filesystem::exists(file + "-wal")) << file;
    EXPECT_FALSE(std::filesystem::exists(file + "-shm")) << file;
  }
}

TEST(SqliteStore, AStoreOnReadOnlyMediaCanBeReadAndSaysWhyItCannotBeChanged) {
  TempDir work;
  const std::string media = work.file("media");
  std::filesystem::create_directories(media);
  work.writeBytes("a.gps", Season(71, 0, 25));
  const std::string data = work.file("data");
  const std::string store = media + "/zelkor.sqlite";
  ASSERT_EQ(Cli(work, {"db", "import", work.file("a.gps"), "--db", store, "--data-dir", data}).exit, 0);
  // The folder becomes read-only media: a read-only mount for root (who
  // writes through file rights), file rights for anyone else.
  bool mounted = false;
  if (geteuid() == 0) {
    mounted = mount(media.c_str(), media.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
              mount(nullptr, media.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    if (!mounted) GTEST_SKIP() << "root without the right to mount: read-only media cannot be made here";
  } else {
    chmod(store.c_str(), 0444);
    chmod(media.c_str(), 0555);
  }
  const std::string before = Sha(store);
  const CliRun collars = Cli(work, {"db", "collars", "--db", store, "--data-dir", data});
  EXPECT_EQ(collars.exit, 0) << collars.err;
  EXPECT_EQ(collars.out, "71\t25\t2026-05-01T00:00:30Z\t2026-05-03T00:00:30Z\n");
  EXPECT_NE(collars.err.find("(read-only)"), std::string::npos) << collars.err;
  const CliRun fixes = Cli(work, {"db", "fixes", "--collar", "71", work.file("out.gpx"), "--format", "gpx", "--db",
                               store, "--data-dir", data});
  EXPECT_EQ(fixes.exit, 0) << fixes.err;
  work.writeBytes("b.gps", Season(71, 25, 5));
  const CliRun import = Cli(work, {"db", "import", work.file("b.gps"), "--db", store, "--data-dir", data});
  EXPECT_EQ(import.exit, 1);
  EXPECT_NE(import.err.find("read-only"), std::string::npos) << import.err;
  EXPECT_EQ(Sha(store), before);
  if (mounted) umount(media.c_str());
  else chmod(media.c_str(), 0755);
}

}  // namespace
}  // namespace zelkor
