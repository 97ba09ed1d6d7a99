// The commands with a shared PostgreSQL ban database: making it, servers that share bans
// but keep their own temp bans, and the connection failing, with one clear message.

#include <sys/stat.h>

#include <algorithm>
#include <tuple>

#include "tests/cli/CliRunner.h"
#include "tests/support/postgres/PostgresCluster.h"

namespace th::test {
namespace {

class FleetCommands : public CommandFolder {
  protected:
    void SetUp() override {
        CommandFolder::SetUp();
        writeBytes(bans, readBytes(dataPath("bans/sample.pbbans.dat")));
        uri = cluster.freshDatabaseUri();
        ASSERT_EQ(runCli({"db", "init", "--db", uri}).status, 0);
    }
    // The URI as every message shows it: the user hidden.
    std::string shown(const std::string& where) const {
        return "postgresql://***" + where.substr(where.find('@'));
    }
    PostgresCluster& cluster = PostgresCluster::shared();
    std::string uri, log = dataPath("bans/cli.log");
};

// (A file is never made over another either: the new database's test.)
TEST_F(FleetCommands, DbInitMakesANewDatabaseAndNeverOneOverAnother) {
    const std::string fresh = cluster.freshDatabaseUri();
    EXPECT_EQ(runCli({"db", "init", "--db", fresh}),
              (CliResult{0, "Ban database made: " + shown(fresh) + "\n", ""}));
    const CliResult r = runCli({"db", "init", "--db", fresh});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_HOLDS(r.err, "Ban database not made: " + shown(fresh) + " already");
    EXPECT_EQ(runCli({"db", "path", "--db", fresh}).out, shown(fresh) + "\n");
}

// Each server's file gets every ban of the fleet and its own temp bans only; a shared
// database gives the same file as the SQLite one.
TEST_F(FleetCommands, ServersShareTheirBansAndKeepTheirOwnTempBans) {
    const std::string other = dir + "/other.dat", quiet = dir + "/quiet.log",
                      another = dir + "/another.dat";
    writeBytes(other, "; the other server's own temp ban\r\n");
    writeBytes(quiet, "");
    CliResult r = runCli({"merge", "--bans", bans, "--db", uri, "--server", "alpha", log});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Merge complete. 5 bans have been written to 'pbbans.dat'\n");
    EXPECT_EQ(readBytes(bans), readBytes(dataPath("bans/cli.expected.dat")));

    r = runCli({"merge", "--bans", other, "--db", uri, "--server", "beta", quiet});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(bansInFile(other), bansInFile(bans));
    EXPECT_LACKS(readBytes(other), "temp ban one") << "alpha's stay alpha's";

    // A lifting and an import keep a file's temp bans under its server's name: without
    // --server they were stored again under the host name.
    r = runCli({"db", "unban", "--db", uri, "--server", "beta", "--bans", other,
                "0123abcd0123abcd0123abcd0123abcd"});
    EXPECT_EQ(r.status, 0) << r.err;
    writeBytes(another,
               "[01.01.2012 00:00:00] 66666666666666666666666666666666 \"Six\" \"\" \"\"\r\n");
    r = runCli({"db", "import", "--db", uri, "--server", "alpha", "--bans", bans, another});
    EXPECT_EQ(r.status, 0) << r.err;
    // Browsing shows every server's, each once.
    r = runCli({"db", "stats", "--db", uri});
    EXPECT_HOLDS(r.out, "temp bans\t3\n");
    EXPECT_HOLDS(readBytes(other), "; the other server's own temp ban\r\n");
}

// A failure to reach the database, one of each kind, ends the merge with one message and
// exit 1, the ban file untouched and no password or user name printed.
TEST_F(FleetCommands, ConnectionFailuresGiveOneClearMessageEach) {
    const std::string empty = cluster.freshDatabaseUri(), other = cluster.freshDatabaseUri();
    cluster.run(PostgresCluster::databaseOf(other),
                "CREATE TABLE tblSchemaVersion (Version text); "
                "INSERT INTO tblSchemaVersion VALUES ('v2.3-beta')");
    const std::string port = std::to_string(cluster.port());
    struct Case {
        std::string what, where, message;
        std::pair<std::string, std::string> environment = {};  // a variable set for the run
    };
    const std::vector<Case> cases = {
        // A password in the URI (its whole message: the usage test's, follow's); libpq reads
        // the user info up to the first "/", past a "?". Said in one line before a log is
        // read, as follow says it: it came in the window's connect report.
        {"password holding a question mark", "postgresql://fleet:s3cret?x@127.0.0.1:" + port + "/x",
         "tallyhound-cli: postgresql://***@127.0.0.1:" + port + "/x holds a password"},
        {"the scheme's short name", "postgres://fleet:s3cret@127.0.0.1:" + port + "/x",
         "tallyhound-cli: postgres://***@127.0.0.1:" + port + "/x holds a password"},
        // The client key's password, and a parameter libpq refuses by its name, showed.
        {"secrets among the parameters",
         "postgresql://fleet@127.0.0.1:1/x?sslpassword=s3cret&PASSWORD=s3cret",
         "postgresql://***@127.0.0.1:1/x?sslpassword=***&PASSWORD=*** could not be reached"},
        {"unreachable", "postgresql://fleet@127.0.0.1:1/x",
         "postgresql://***@127.0.0.1:1/x could not be reached: connection to server at "
         "\"127.0.0.1\", port 1 failed: Connection refused"},
        {"no schema", empty,
         shown(empty) + " holds no Tallyhound ban database; make one there with tallyhound-cli "
                        "db init"},
        {"another program's tables", other,
         shown(other) + " holds no Tallyhound ban database; its tables are another program's"},
        {"password in the environment", uri, "PGPASSWORD is set", {"PGPASSWORD", "s3cret"}},
        {"no such role", "postgresql://fleetX@" + uri.substr(uri.find("@/") + 1),
         "role \"***\" does not exist"},
    };
    const std::string before = readBytes(bans);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto& [variable, value] = c.environment;
        if (!variable.empty()) ::setenv(variable.c_str(), value.c_str(), 1);
        CliResult r = runCli({"merge", "--bans", bans, "--db", c.where, log});
        if (!variable.empty()) ::unsetenv(variable.c_str());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_HOLDS(r.err, c.message);
        if (c.message.starts_with("tallyhound-cli: ")) {
            EXPECT_TRUE(r.err.starts_with(c.message)) << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
        for (const char* secret : {"s3cret", "fleet@", "fleetX"}) EXPECT_LACKS(r.err, secret);
        EXPECT_EQ(r.err.find("An unhandled error"), r.err.rfind("An unhandled error")) << r.err;
        EXPECT_EQ(readBytes(bans), before);
        EXPECT_TRUE(filesIn(".zip").empty()) << "nothing is backed up before the connect";
    }
    // follow refuses them at its start, as it does a database file that is none: it waited
    // for ever, a service never ready. (One it cannot reach yet it waits for.)
    // So does one a newer Tallyhound made.
    const std::string newer = cluster.freshDatabaseUri();
    ASSERT_EQ(runProgram({"db", "init", "--db", newer}).status, 0);
    cluster.run(PostgresCluster::databaseOf(newer), "UPDATE tblSchemaVersion SET Version = 99");
    ProgramStart bounded;
    bounded.program = "/usr/bin/timeout";
    for (const auto& [where, said] : {std::pair{empty, " holds no Tallyhound ban database"},
                                      {other, " holds no Tallyhound ban database"},
                                      {newer, " holds ban database version 99, made by a newer"}}) {
        const CliResult r = runProgram(
            {"20", TALLYHOUND_CLI, "follow", "--bans", bans, "--db", where, dir}, bounded);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_HOLDS(r.err, "tallyhound-cli: " + shown(where) + said);
    }
}

// A role holding only the privileges the README grants, its password in a password file,
// merges over TCP; until the file is there and private, the message says what is wrong.
TEST_F(FleetCommands, AFleetRoleWithLeastPrivilegesMerges) {
    std::string grants = readBytes(dataPath("../../README.md"));
    const size_t start = grants.find("GRANT CONNECT");
    ASSERT_NE(start, std::string::npos) << "the README shows the fleet role's grants";
    grants = grants.substr(start, grants.find("```", start) - start);
    const std::string db = PostgresCluster::databaseOf(uri), named = "ON DATABASE tallyhound";
    ASSERT_NE(grants.find(named), std::string::npos);
    grants.replace(grants.find(named), named.size(), "ON DATABASE " + db);
    cluster.run(db, grants);
    const std::string passfile = dir + "/pgpass";
    writeBytes(passfile, "127.0.0.1:" + std::to_string(cluster.port()) + ":" + db +
                             ":fleet:" + PostgresCluster::kFleetPassword + "\n");
    // A password file that is not there, or that others may read, is named and so is
    // what is wrong with it; libpq itself says only "no password supplied".
    for (const auto& [file, mode, why] :
         {std::tuple{dir + "/none", 0600, dir + "/none is not there"},
          std::tuple{
              passfile, 0644,
              passfile + " may be read by other users, so it is not used: chmod 600 " + passfile},
          std::tuple{passfile, 0600, std::string()}}) {
        ::chmod(passfile.c_str(), static_cast<mode_t>(mode));
        ::setenv("PGPASSFILE", file.c_str(), 1);
        CliResult r = runCli({"merge", "--bans", bans, "--db", cluster.tcpUri(db), log});
        ::unsetenv("PGPASSFILE");
        EXPECT_EQ(r.status, why.empty() ? 0 : 1) << r.err;
        if (!why.empty()) {
            EXPECT_HOLDS(r.err, "no password supplied; the password file " + why);
        }
    }
    // The file the URI names is the one libpq reads, and the one named: PGPASSFILE's was.
    const std::string other = dir + "/other.pgpass";
    writeBytes(other, "");
    ::chmod(other.c_str(), 0600);
    ::setenv("PGPASSFILE", passfile.c_str(), 1);
    const CliResult viaUri =
        runCli({"merge", "--bans", bans, "--db", cluster.tcpUri(db) + "?passfile=" + other, log});
    EXPECT_HOLDS(viaUri.err, "no password supplied; the password file " + other +
                                 " has no line for this database and user");
    // It may not empty the bans, and is told why, not to check the connection.
    const CliResult reset = runCli({"db", "reset", "--yes", "--db", cluster.tcpUri(db)});
    ::unsetenv("PGPASSFILE");
    EXPECT_EQ(reset.status, 1);
    EXPECT_HOLDS(reset.err, "Nothing was removed; resetting postgresql://***@");
    EXPECT_HOLDS(reset.err, "needs the role that owns its tables");
}

}  // namespace
}  // namespace th::test
