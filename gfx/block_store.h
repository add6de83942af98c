// The extended-memory block store: blocks of whole KB in the extended-memory
// manager, found on first use, and the copying of pages into and out of
// them. Handle 0 is never a block.
#pragma once

#include <cstdint>

#include "gfx/page.h"

// A new block of kb KB; 0 without a manager or when the manager refuses.
std::uint16_t XmsAlloc(std::uint16_t kb);
// True when the manager freed the block.
bool XmsFree(std::uint16_t handle);
// length bytes from ordinary memory into the block at offset; true when
// copied. Handle 0 fails without asking the manager.
bool XmsPush(const void* source, std::uint32_t length, std::uint16_t handle, std::uint32_t offset);
// length bytes from the block at offset into ordinary memory; true when
// copied. Handle 0 fails without asking the manager.
bool XmsPull(std::uint16_t handle, std::uint32_t offset, std::uint32_t length, void* destination);

// The first length bytes of the page into the block from offset 0; a failed
// push ends the program through XmsFatal. A length beyond the page fails.
void PushPage(const Page& page, std::uint32_t length, std::uint16_t handle);
// The first length bytes of the block into the page; after a failure the
// page keeps what it held. A length beyond the page fails.
void PullPage(std::uint16_t handle, Page& page, std::uint32_t length);

// Text mode, the two lines of the extended-memory failure, exit code 0.
[[noreturn]] void XmsFatal();
// The one line written when a block could not be freed; the program goes on.
void XmsFreeWarning();

// The start-up of the extended-memory code: no manager found yet, so the
// next operation looks for it again.
void ForgetXmsManager();
