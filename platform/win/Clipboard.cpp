/*
 * Puts data on Qt's clipboard and offers an open, empty, set, close sequence for plain text on top
 * of it. Between open and close the text is only collected in globals under gLock; CloseClipboard
 * publishes it. Memory blocks come from malloc with a Block header in front, and their handle is
 * the header's address.
 */
#include "win/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// A global memory block: its size in front of the bytes.
struct Block {
    std::size_t size;
    int locks;
};

std::mutex gLock;
bool gOpen = false;
std::string gPendingText;
// Kept apart from the text, because an emptied clipboard is published as empty text, while open
// and close alone leave the system's content as it is.
bool gHasPending = false;

}  // namespace

bool SetClipboardFormats(const std::vector<std::pair<std::string, std::string>>& formats)
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return false;
    auto* data = new QMimeData;
    for (const auto& [mime, bytes] : formats) {
        const QByteArray b(bytes.data(), qsizetype(bytes.size()));
        if (mime == "text/plain")
            data->setText(QString::fromLatin1(b));
        else
            data->setData(QString::fromStdString(mime), b);
        if (mime == "image/png")
            data->setImageData(QImage::fromData(b, "PNG"));
    }
    QGuiApplication::clipboard()->setMimeData(data);
    return true;
}

std::string ClipboardText()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    return QGuiApplication::clipboard()->text().toLatin1().toStdString();
}

BOOL OpenClipboard(HWND)
{
    std::lock_guard<std::mutex> lock(gLock);
    if (gOpen)
        return FALSE;
    gOpen = true;
    gHasPending = false;
    gPendingText.clear();
    return TRUE;
}

BOOL EmptyClipboard()
{
    std::lock_guard<std::mutex> lock(gLock);
    if (!gOpen)
        return FALSE;
    gHasPending = true;
    gPendingText.clear();
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data)
{
    std::lock_guard<std::mutex> lock(gLock);
    // On this refusal the block still belongs to the caller.
    if (!gOpen || format != CF_TEXT || !data)
        return nullptr;
    auto* b = static_cast<Block*>(data);
    const char* bytes = reinterpret_cast<const char*>(b + 1);
    // Stops at the first zero byte or at the block's size: the five bytes a, b, 0, c, d give "ab".
    gPendingText.assign(bytes, strnlen(bytes, b->size));
    gHasPending = true;
    std::free(b);  // the clipboard owns the block now
    return data;
}

BOOL CloseClipboard()
{
    std::string text;
    bool publish = false;
    {
        std::lock_guard<std::mutex> lock(gLock);
        if (!gOpen)
            return FALSE;
        gOpen = false;
        publish = gHasPending;
        text.swap(gPendingText);
        gHasPending = false;
    }
    // Published after gLock is released, since Qt may run handlers that call back in here, and the
    // mutex is not recursive.
    if (publish)
        SetClipboardFormats({{"text/plain", text}});
    return TRUE;
}

HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes)
{
    // The extra byte holds the zero written after the requested bytes.
    auto* b = static_cast<Block*>(std::malloc(sizeof(Block) + bytes + 1));
    if (!b)
        return nullptr;
    b->size = bytes;
    b->locks = 0;
    if (flags & GMEM_ZEROINIT)
        std::memset(b + 1, 0, bytes);
    reinterpret_cast<char*>(b + 1)[bytes] = 0;
    return b;
}

void* GlobalLock(HGLOBAL block)
{
    if (!block)
        return nullptr;
    auto* b = static_cast<Block*>(block);
    ++b->locks;
    return b + 1;
}

BOOL GlobalUnlock(HGLOBAL block)
{
    if (!block)
        return FALSE;
    auto* b = static_cast<Block*>(block);
    if (b->locks > 0)
        --b->locks;
    // After two locks the first unlock returns TRUE, the second FALSE.
    return b->locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL block)
{
    std::free(block);
    return nullptr;
}
