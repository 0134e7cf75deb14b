# The talk and the looks that the scripts of a person's controls share (sourced after
# e2e_start_display): $E2E_WORK/talk.txt, three pages (two whole ones and five lines, each line
# "Sivu P rivi R"), and conditions for e2e_wait_until on the last screenshot.
prompt_start="Paina ENTER:i"$'\x84'
end_start="Teksti loppui,"
for line in $(seq 0 48); do
    printf 'Sivu %s rivi %s\r\n' $((line / 22 + 1)) $((line % 22 + 1))
done >"$E2E_WORK/talk.txt"

page_is() { [ "$(e2e_read text 2 40 7)" = "Sivu: $1" ]; }
prompt_on() { page_is "$1" && [ "$(e2e_read text 27 1 ${#prompt_start})" = "$prompt_start" ]; }
end_on() { page_is "$1" && [ "$(e2e_read text 9 1 ${#end_start})" = "$end_start" ]; }
typing_on() { page_is "$1" && [ -n "$(e2e_read text 4)" ] && [ -z "$(e2e_read text 27)" ]; }
all_black() { [ "$(e2e_read count 0)" = 307200 ]; }
