/*
 * Gathers the root path of each valid, ready volume Qt reports, drops repeats and sorts them as
 * text, falling back to "/" when nothing is left.
 */
#include "win/FileSystems.h"

#include <algorithm>

#include <QStorageInfo>

std::vector<std::string> MountedFileSystems()
{
    std::vector<std::string> roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady())
            continue;
        const std::string root = volume.rootPath().toStdString();
        if (std::find(roots.begin(), roots.end(), root) == roots.end())
            roots.push_back(root);
    }
    std::sort(roots.begin(), roots.end());
    if (roots.empty())
        roots.push_back("/");
    return roots;
}
