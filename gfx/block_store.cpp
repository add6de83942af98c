/*
 * Wraps the extended-memory manager in calls that first check it is there, then adds whole-page
 * copies on top. Pages go out through XmsPush and come back through XmsPull, both ending in one
 * manager move. A failed page push ends the program, while a failed pull is passed over silently.
 */
#include "gfx/block_store.h"

#include <cstdint>

#include "platform/console.h"
#include "platform/display.h"
#include "platform/halt.h"
#include "platform/xms_manager.h"

namespace {

// Only a successful look is kept: while this is false, every operation asks again.
bool ManagerFound = false;

// Looked for once, on the first operation that needs it.
bool HaveManager()
{
    if (!ManagerFound) ManagerFound = XmsManagerPresent();
    return ManagerFound;
}

std::uintptr_t Address(const void* bytes)
{
    return reinterpret_cast<std::uintptr_t>(bytes);
}

}  // namespace

void ForgetXmsManager()
{
    ManagerFound = false;
}

std::uint16_t XmsAlloc(std::uint16_t kb)
{
    if (!HaveManager()) return 0;
    return XmsManagerAlloc(kb);
}

bool XmsFree(std::uint16_t handle)
{
    if (!HaveManager()) return false;
    return XmsManagerFree(handle);
}

bool XmsPush(const void* source, std::uint32_t length, std::uint16_t handle, std::uint32_t offset)
{
    // In a move, handle 0 marks the side whose offset is an ordinary address, so a 0 from a failed
    // XmsAlloc would make the block offset a raw memory address.
    if (!HaveManager() || handle == 0) return false;
    return XmsManagerMove({length, 0, Address(source), handle, offset});
}

bool XmsPull(std::uint16_t handle, std::uint32_t offset, std::uint32_t length, void* destination)
{
    if (!HaveManager() || handle == 0) return false;
    return XmsManagerMove({length, handle, offset, 0, Address(destination)});
}

void PushPage(const Page& page, std::uint32_t length, std::uint16_t handle)
{
    // A length beyond the page would read past its end.
    if (length > PageBytes || !XmsPush(page.data(), length, handle, 0)) XmsFatal();
}

void PullPage(std::uint16_t handle, Page& page, std::uint32_t length)
{
    // A length beyond the page would write past its end.
    if (length > PageBytes) return;
    XmsPull(handle, 0, length, page.data());
}

void XmsFatal()
{
    // Comes before the lines, which are written as text.
    SetTextMode();
    WriteLine("Yo XmS isn't feeling very well (ai ai ai)");
    WriteLine("...");
    Halt(0);
}

void XmsFreeWarning()
{
    WriteLine("Yo XmS is out of BaLaNcE!!!");
}
