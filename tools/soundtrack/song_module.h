// Turns the score and the instruments' samples into the module record that
// the GDM writer lays out.
#pragma once

#include <string>
#include <vector>

#include "tools/gdm/gdm_writer.h"
#include "tools/soundtrack/score.h"

// False with a message when the score names an instrument that does not
// exist or has more channels than a module holds.
bool BuildModule(const Score& score, std::vector<GdmSample> samples, GdmModule& module, std::string& error);
