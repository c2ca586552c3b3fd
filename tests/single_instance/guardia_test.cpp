// The guard through its public face alone, so that it runs wherever the program does.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "single_instance/single_instance.hpp"

namespace {

using single_instance::SingleInstance;

// The flag is raised by the server thread; give it a moment.
bool activacion_llega(SingleInstance& guardia) {
    for (int i = 0; i < 100; ++i) {
        if (guardia.poll_activation()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(Guardia, LaSegundaCopiaPideYLaPrimeraSeEntera) {
    SingleInstance primera("127.0.0.1", 0);
    ASSERT_TRUE(primera.is_primary());
    ASSERT_NE(primera.port(), 0);

    // The port is the first copy's alone while it runs.
    SingleInstance segunda("127.0.0.1", primera.port());
    EXPECT_FALSE(segunda.is_primary());
    EXPECT_EQ(segunda.port(), primera.port());

    EXPECT_TRUE(single_instance::activate_existing_instance("127.0.0.1", primera.port()));
    EXPECT_TRUE(activacion_llega(primera));
    EXPECT_FALSE(primera.poll_activation());  // one request, one true

    primera.close();
    primera.close();
    EXPECT_FALSE(single_instance::activate_existing_instance("127.0.0.1", primera.port(), 0.3));
    // Once the first copy has gone the port can be had again.
    SingleInstance tercera("127.0.0.1", primera.port());
    EXPECT_TRUE(tercera.is_primary());
}

TEST(Guardia, DireccionesYTiemposQueNoSirven) {
    EXPECT_FALSE(SingleInstance("no es una direccion", 0).is_primary());
    EXPECT_FALSE(SingleInstance("127.0.0.1", 70000).is_primary());
    EXPECT_FALSE(single_instance::activate_existing_instance("127.0.0.1", 47931, 0));
    EXPECT_FALSE(single_instance::activate_existing_instance("127.0.0.1", 47931, -1));
}

}  // namespace
