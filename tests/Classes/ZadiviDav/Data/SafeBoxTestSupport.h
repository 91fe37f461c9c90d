#pragma once
// Shared set-up of the vault data layer tests: the provider of a fresh sandbox, a relaunch on the
// same files, pictures drawn in code, stores of the earlier model, and a save that fails on demand.
#include <sqlite3.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <string>

#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "Store/Context.h"
#include "UI/Image.h"
#include "UI/Painter.h"
#include "VaultTestSupport.h"
#include "ZadiviDav/Data/SafeBoxDataModel.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"
#include "ZadiviDav/Data/String+SafeBox.h"

class SafeBoxTest : public VaultTest {
protected:
    static SafeBoxDataProvider& vault() { return SafeBoxDataProvider::sharedSafeBoxDataProvider(); }
    // The app starts again on the same files: every process-wide object forgets what it held.
    static void relaunch() { fnd::Sandbox::setRoot(fnd::Sandbox::root()); }
    static std::string storePath() { return fnd::path::join(coreDataFolderPath(), "SafeBox.sqlite"); }
    static std::string credentialPath() { return fnd::path::join(coreDataFolderPath(), "AppDataInfos.db"); }

    // A picture of w x h points at the scale: left half red, right half blue, a green top row.
    static std::shared_ptr<ui::Image> picture(double w, double h, double scale = 1) {
        ui::ImageContext ctx(ui::Size{w, h}, true, scale);
        auto& g = ctx.painter();
        g.setFillColor(ui::Color(1, 0, 0));
        g.fillRect(ui::Rect(0, 0, w / 2, h));
        g.setFillColor(ui::Color(0, 0, 1));
        g.fillRect(ui::Rect(w / 2, 0, w / 2, h));
        g.setFillColor(ui::Color(0, 1, 0));
        g.fillRect(ui::Rect(0, 0, w, 1));
        return ctx.takeImage();
    }

    // A store file of the earlier model version holding what `fill` inserts; closed again after.
    template <class Fill>
    static void writeEarlierStore(Fill&& fill) {
        fnd::FileManager::createDirectory(coreDataFolderPath());
        auto coordinator = std::make_shared<store::PersistentStoreCoordinator>(safeBoxEarlierModel());
        ASSERT_TRUE(coordinator->addPersistentStore(store::kSQLiteStoreType, "", storePath(), {}, nullptr));
        store::Context context(coordinator);
        fill(context);
        ASSERT_TRUE(context.save());
    }

    // Runs SQL on the store file through a connection of its own (the store's own stays open).
    static void sql(const std::string& statement) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(storePath().c_str(), &db), SQLITE_OK);
        char* message = nullptr;
        const int rc = sqlite3_exec(db, statement.c_str(), nullptr, nullptr, &message);
        const std::string text = message ? message : "";
        sqlite3_free(message);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << text;
    }
    // From now on every new row of the table is refused, so a save that inserts one fails.
    static void refuseInsertsInto(const std::string& table) {
        sql("CREATE TRIGGER refuse_" + table + " BEFORE INSERT ON " + table + " BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    }
    static void acceptInsertsInto(const std::string& table) { sql("DROP TRIGGER refuse_" + table + ";"); }

    static std::size_t filesIn(const std::string& folder) { return fnd::FileManager::contentsOfDirectory(folder).size(); }

    // A 16 kHz mono 16-bit CAF of the given seconds at path.
    static void writeRecording(const std::string& path, double seconds) {
        fnd::Data b;
        auto be = [&](std::uint64_t v, int n) {
            for (int i = n - 1; i >= 0; --i) b.push_back(std::uint8_t(v >> (8 * i)));
        };
        auto tag = [&](const char* t) {
            for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(t[i]));
        };
        const std::uint64_t samples = std::uint64_t(seconds * 16000) * 2;
        tag("caff"), be(1, 2), be(0, 2);
        tag("desc"), be(32, 8), be(std::bit_cast<std::uint64_t>(16000.0), 8), tag("lpcm"), be(2, 4), be(2, 4), be(1, 4), be(1, 4), be(16, 4);
        tag("data"), be(samples + 4, 8), be(0, 4);
        b.insert(b.end(), samples, 0x40);
        writeAll(path, b);
    }
};
