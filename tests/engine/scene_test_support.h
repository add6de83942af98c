// Shared pieces of the scene tests: an installed engine with an empty
// scene, and death-test patterns that match a fatal end's lines literally.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/engine_settings.h"
#include "engine/scene_arrays.h"
#include "engine/scene_build.h"
#include "gfx/page.h"
#include "platform/console.h"
#include "platform/system.h"

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetConsoleMirror(ConsoleMirror::Stream, 2);
        SetFreeMemory(300000);
        InitEngine();
        InstallEngine(450, 240);
        ClearScene();
    }
    void TearDown() override { UninstallEngine(); }

    // Centre (160, 100), colour 0; the pages are only passed on to the slot.
    void Add(const Mesh& mesh, std::uint16_t alpha, std::uint16_t beta, std::uint16_t gamma, std::int16_t depthOffset,
             std::uint8_t type = 4)
    {
        ADDOBJECT(mesh, alpha, beta, gamma, 0, 160, 100, depthOffset, type, &texture_, &destination_);
    }

    Page texture_{};
    Page destination_{};
};

// The lines as a regular expression that matches exactly these characters.
inline std::string Literally(const std::string& text)
{
    std::string pattern;
    for (char c : text) {
        if (std::string(".[]{}()*+?^$|\\").find(c) != std::string::npos) pattern += '\\';
        pattern += c;
    }
    return pattern;
}
