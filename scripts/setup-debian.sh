#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing ZOVA need.
# Idempotent: only packages that are missing are installed; nothing is fetched
# from anywhere but the Debian archive. It never removes a package: one whose
# installation would remove another (muscle replaces muscle3, say) is left out,
# named with the command that installs it, and the set-up goes on with what is there.
# ZOVA_SETUP_PACKAGES replaces the list (and skips the locale step) and ZOVA_APT_GET
# names the apt-get to run, so the set-up can be checked without installing anything.
set -euo pipefail

apt_get="${ZOVA_APT_GET:-apt-get}"

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config lld
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # facilities
  libfmt-dev nlohmann-json3-dev libpugixml-dev libboost-dev libeigen3-dev zlib1g-dev
  libssl-dev libzip-dev libcurl4-openssl-dev libxlsxwriter-dev
  # a second locale, so tests can prove number texts ignore it
  locales
  # user interface; the tree drawings show "Arial" as Liberation Sans; QScintilla is
  # the text editor's editing surface
  qt6-base-dev qt6-qpa-plugins libgl1-mesa-dev fonts-liberation2 libqscintilla2-qt6-dev
  # the window order asks the X server how the windows are stacked
  libxcb1-dev
  # the tree drawing's golden images are compared with ImageMagick
  imagemagick
  # the embedded browser (Qt WebEngine, its helper process) and the scripts of its option pages
  qt6-webengine-dev libqt6webenginecore6-bin qt6-webchannel-dev libjs-jquery libjs-select2.js
  # browser and editor tests: a virtual display for a look at windows, PDF text for printed pages
  xvfb poppler-utils
  # the density curve of the calibration parameters dialog
  qt6-charts-dev
  # TIFF export of tree images (Qt's image plugins)
  qt6-image-formats-plugins
  # independent readers of exported tree images: SVG, PDF
  librsvg2-bin libxml2-utils qpdf
  # IQ-TREE 2, the outside program the likelihood launcher runs on a user tree
  iqtree
  # MUSCLE 5, the outside aligner of the Alignment Explorer and of aligning without the window
  muscle
  # an emulated processor without AVX-512, on which the ClustalW lane passes are tested too
  qemu-user
  # independent readers used by the tests (seen by /usr/bin/python3 or $ZOVA_TEST_PYTHON;
  # without them the checks that need one skip, naming the package)
  python3 python3-openpyxl python3-xlrd python3-odf python3-biopython python3-html5lib python3-dendropy
  # Staden's SCF reader, an independent reader of the SCF traces we write
  staden-io-lib-utils
  # zlib headers: the trace tests read gzip-packed fixtures
  zlib1g-dev
  # numpy for the binomial replicates script of the tumour tools
  python3-numpy
  # pictures of the tool bars and the window tray (freedesktop icon theme)
  adwaita-icon-theme
  # the desktop's default programs, asked before a displayed result is handed over
  xdg-utils shared-mime-info
  # a window manager under Xvfb, for a look at whole window titles
  twm
  # the window order's X11 tests run under openbox too, which stacks windows otherwise
  openbox
)
if [ -n "${ZOVA_SETUP_PACKAGES:-}" ]; then
  read -r -a packages <<<"$ZOVA_SETUP_PACKAGES"
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# Root installs directly, another user through sudo; without either nothing
# can be installed here, which is said plainly.
SUDO=""
can_install=true
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
  command -v sudo >/dev/null 2>&1 || can_install=false
fi

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$can_install" = false ]; then
    echo "ZOVA set-up: these Debian packages are missing: ${missing[*]}" >&2
    echo "This user is not root and sudo is not installed, so they cannot be installed from here." >&2
    echo "As root, run:  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  $SUDO "$apt_get" update -qq
  # A simulated installation (no root needed) shows what apt would remove.
  removals() { { "$apt_get" -s install --no-install-recommends "$@" 2>/dev/null || true; } | sed -n 's/^Remv \([^ ]*\).*/\1/p'; }
  installable=("${missing[@]}")
  if [ -n "$(removals "${missing[@]}")" ]; then
    installable=()
    for p in "${missing[@]}"; do
      removed="$(removals "$p" | tr '\n' ' ')"
      removed="${removed% }"
      if [ -z "$removed" ]; then
        installable+=("$p")
        continue
      fi
      echo "ZOVA set-up: $p conflicts with the installed $removed (installing it would remove $removed)," >&2
      echo "so it is not installed; the set-up goes on with what is there. To install it anyway, run:" >&2
      echo "  ${SUDO:+$SUDO }apt-get install $p" >&2
    done
  fi
  if [ ${#installable[@]} -gt 0 ]; then
    echo "Installing: ${installable[*]}"
    # --no-remove: should apt still want to remove anything, it stops instead.
    DEBIAN_FRONTEND=noninteractive $SUDO "$apt_get" install -y -qq --no-install-recommends --no-remove "${installable[@]}"
  fi
fi

# A package list of the caller's own is all the set-up is asked for.
if [ -z "${ZOVA_SETUP_PACKAGES:-}" ] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  if [ "$can_install" = true ]; then
    $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8 || true
  else
    echo "ZOVA set-up: the de_DE.UTF-8 locale is missing (a test reads numbers under it); as root, run:" >&2
    echo "  localedef -i de_DE -f UTF-8 de_DE.UTF-8" >&2
  fi
fi
