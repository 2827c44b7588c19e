# headless_conf C_DIR CORE CPUTYPE CYCLES COMMAND: prints a DOSBox configuration for a run
# with no window, sound or serial ports, no XMS, EMS or UMBs, that mounts C_DIR as C:, runs
# COMMAND there and exits. Sourced by run-checks and packaging/check-dos-zip; the caller adds
# a [gmaster] section for gm720-dosbox.
headless_conf() {
  cat <<EOF_CONF
[sdl]
output=surface
[dosbox]
machine=svga_s3
memsize=16
[cpu]
core=$2
cputype=$3
cycles=$4
[mixer]
nosound=true
[speaker]
pcspeaker=false
tandy=off
disney=false
[sblaster]
sbtype=none
[gus]
gus=false
[midi]
mpu401=none
[serial]
serial1=disabled
serial2=disabled
serial3=disabled
serial4=disabled
[dos]
xms=false
ems=false
umb=false
[autoexec]
mount c "$1"
c:
$5
exit
EOF_CONF
}
