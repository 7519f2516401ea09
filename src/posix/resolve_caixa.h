// Case-insensitive lookup on a host whose file names are case-sensitive.
#pragma once

#include <string>
#include <string_view>

// Maps an upper-cased path to the name that exists on disk, component by
// component: an entry named exactly like the component wins; otherwise the
// entry whose upper-cased name equals it, the first in byte order where
// several do. Components with no such entry are kept, so the caller's query
// fails with the host's own error. Slashes, "." and ".." stay as written and
// symbolic links are followed by the host as usual.
std::string resolve_caixa(std::string_view caminho);
