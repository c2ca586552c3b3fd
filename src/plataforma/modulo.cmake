# The file and process services that differ between systems, below every other module.
# Included from the top CMakeLists.txt; FONDARA_SO names the implementation folder.

file(GLOB FONDARA_PLATAFORMA_FUENTES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/src/plataforma/*.cpp
    ${CMAKE_SOURCE_DIR}/src/plataforma/${FONDARA_SO}/*.cpp)
add_library(fondara_plataforma STATIC ${FONDARA_PLATAFORMA_FUENTES})
target_include_directories(fondara_plataforma PUBLIC ${CMAKE_SOURCE_DIR}/src)
if(WIN32)
    target_link_libraries(fondara_plataforma PUBLIC shell32 ole32 uuid)
endif()
