// The compose table's cache folder handed to Xlib.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/linux/composicion.hpp"

namespace prueba {
namespace {

// Keeps the process's XCOMPOSECACHE aside so each test starts without it, and puts it back
// afterwards, or unsets it if there was none. The folder's name carries the process id, which
// keeps parallel runs apart.
class CacheComposicion : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const char* antes = std::getenv("XCOMPOSECACHE")) {
            antes_ = antes;
        }
        unsetenv("XCOMPOSECACHE");
        base_ =
            std::filesystem::temp_directory_path() / ("composicion-" + std::to_string(getpid()));
        // Process ids are reused, so a folder left by an earlier run may bear this name.
        std::filesystem::remove_all(base_);
    }
    void TearDown() override {
        std::filesystem::remove_all(base_);
        if (antes_) {
            setenv("XCOMPOSECACHE", antes_->c_str(), 1);
        } else {
            unsetenv("XCOMPOSECACHE");
        }
    }
    std::optional<std::string> antes_;
    std::filesystem::path base_;
};

TEST_F(CacheComposicion, CreaLaCarpetaPrivadaYLaNombraSinPisarLaDelUsuario) {
    // None of the three levels exists yet, so the call has to create the whole chain.
    auto carpeta = base_ / "cache" / "fondara" / "composicion";
    ASSERT_TRUE(app::preparar_cache_composicion(carpeta));
    ASSERT_NE(std::getenv("XCOMPOSECACHE"), nullptr);
    EXPECT_EQ(std::getenv("XCOMPOSECACHE"), carpeta.string());
    struct stat datos {};
    ASSERT_EQ(stat(carpeta.c_str(), &datos), 0);
    EXPECT_TRUE(S_ISDIR(datos.st_mode));
    // The mask leaves the permission bits alone: 0700 is full access for the owner and none for
    // others.
    EXPECT_EQ(datos.st_mode & 0777, 0700u);  // Xlib passes over a folder others may write

    // A folder the user named stays; so does an unusable one left unnamed.
    setenv("XCOMPOSECACHE", "/otra/carpeta", 1);
    EXPECT_FALSE(app::preparar_cache_composicion(base_ / "segunda"));
    EXPECT_EQ(std::getenv("XCOMPOSECACHE"), std::string("/otra/carpeta"));
    // The refusal comes before any folder is made.
    EXPECT_FALSE(std::filesystem::exists(base_ / "segunda"));
    unsetenv("XCOMPOSECACHE");
    // A path with "=" is refused, and the variable stays unset.
    EXPECT_FALSE(app::preparar_cache_composicion(base_ / "con=igual"));
    EXPECT_EQ(std::getenv("XCOMPOSECACHE"), nullptr);
}

}  // namespace
}  // namespace prueba
