#!/bin/sh
# Seeds the table fuzz target's corpus from the content tables: each seed is the kind byte that
# fuzz_tables.cpp switches on, then the table file. Run again after the tables change.
set -eu
root=$(cd "$(dirname "$0")/../../.." && pwd)
out="$root/tests/fuzz/res/corpus/fuzz_res_tables"
mkdir -p "$out"
rm -f "$out"/*
seed() {  # kind file
    { printf "\\$(printf '%03o' "$1")"; cat "$root/Resources/config/$2"; } > "$out/$1-$2"
}
seed 0 string.xml
seed 1 item.xml
seed 2 equip.xml
seed 3 gem.xml
seed 4 skill.xml
seed 5 taskpoint.xml
seed 5 map.xml
seed 6 story.xml
seed 7 task.xml
seed 8 chapter.xml
seed 9 achieve.xml
seed 10 loginAward.xml
seed 11 exp.xml
seed 12 effect.xml
seed 13 character.xml
seed 14 characterevo.xml
seed 15 charactergrowth.xml
seed 16 monsterinfo.xml
seed 17 image.xml
seed 18 Armature.xml
seed 19 string.xml
