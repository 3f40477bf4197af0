#!/usr/bin/env bash
# Fails when a file of the core includes a header of a higher layer. The order is the one
# lib/CMakeLists.txt adds the folders in, lowest first.
set -euo pipefail
lib="$(cd "$(dirname "$0")/../lib" && pwd)"
mapfile -t layers < <(sed -n 's/^add_subdirectory(\([a-z]*\))$/\1/p' "$lib/CMakeLists.txt")
declare -A rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done
status=0
while IFS= read -r -d '' file; do
    own=${file#"$lib"/}; own=${own%%/*}
    while IFS= read -r included; do
        [[ -n ${rank[$included]+set} ]] || continue
        if (( rank[$included] > rank[$own] )); then
            echo "check-layers: ${file#"$lib"/} includes $included/, a higher layer than $own/" >&2
            status=1
        fi
    done < <(sed -n 's/^#include "\([a-z_]*\)\/.*/\1/p' "$file")
done < <(find "$lib" -name '*.h' -print0 -o -name '*.cpp' -print0)
exit $status
