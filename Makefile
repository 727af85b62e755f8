# SPDX-License-Identifier: MIT
# Thin wrapper around CMake.
#   make          builds build/zembrol and its manual page (not the tests)
#   make test     builds and runs every test, then lists the skipped ones
#   make demo     runs the door on a scratch copy of example/
#   make install  installs the door, its manual page and the example node
#                 under PREFIX (default /usr/local), below DESTDIR if given
#   make uninstall  removes what make install put with the same PREFIX and
#                 DESTDIR (from the same build folder), and nothing else
#   make package  builds the Debian package in the build folder;
#                 MAINTAINER="Name <address>" names its maintainer
#   make static   builds the statically linked door as build/static/zembrol
#   make pictures makes the README's pictures of the door's screens in
#                 doc/pictures from the built door's output
#   make windows  cross-builds the door's portable code and its unit tests
#                 for Windows (build-windows/unit_tests.exe, mingw-w64);
#                 make windows-test runs them under wine
# JOBS is how many compilers and tests run at once (default: one for each
# core, as nproc counts them): make test JOBS=4 on a shared machine.
# Each target first runs scripts/install-deps with the package groups it
# needs (DEPS_GROUPS): it installs what is missing when run as root and
# otherwise says what to install and stops. INSTALL_DEPS=true skips that on
# a machine set up by hand.
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
SANITIZE ?= OFF
WERROR ?= OFF
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
DESTDIR ?=
# The Debian package's maintainer (debian/control's placeholder unless the
# builder names one).
MAINTAINER ?=
INSTALL_DEPS ?= scripts/install-deps
DEPS_GROUPS = build
test: DEPS_GROUPS += test
package: DEPS_GROUPS += package
bench: DEPS_GROUPS += bench
pictures: DEPS_GROUPS += test pictures
windows windows-test: DEPS_GROUPS = windows

.PHONY: all configure test demo install uninstall package static format clean \
  bench pictures windows windows-test

all: configure
	cmake --build $(BUILD) -j $(JOBS)

# The settings a build folder was configured with are kept beside its cache;
# when they change (another SANITIZE or BUILD_TYPE on the same BUILD), CMake
# configures the folder again with the new ones.
SETTINGS := BUILD_TYPE=$(BUILD_TYPE) SANITIZE=$(SANITIZE) WERROR=$(WERROR) CMAKE_FLAGS=$(CMAKE_FLAGS)

configure:
	@$(INSTALL_DEPS) $(DEPS_GROUPS)
	@if [ ! -f $(BUILD)/CMakeCache.txt ] || \
	    [ "$$(cat $(BUILD)/make-settings 2>/dev/null)" != "$(SETTINGS)" ]; then \
	  cmake -S . -B $(BUILD) \
	    -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DZEMBROL_SANITIZE=$(SANITIZE) \
	    -DCMAKE_COMPILE_WARNING_AS_ERROR=$(WERROR) $(CMAKE_FLAGS) && \
	  echo "$(SETTINGS)" > $(BUILD)/make-settings; \
	fi

test: all
	cmake --build $(BUILD) -j $(JOBS) --target zembrol_tests
	@status=0; ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) \
	  || status=$$?; scripts/skipped-tests $(BUILD); exit $$status

demo: all
	./example/demo.sh $(BUILD)/zembrol

install: all
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

uninstall:
	cmake -DZEMBROL_UNINSTALL=ON -DBUILD="$(BUILD)" -DPREFIX="$(PREFIX)" \
	  -DDESTDIR="$(DESTDIR)" -P packaging/manifest.cmake

package: all
	@cmake -DZEMBROL_MAINTAINER="$(MAINTAINER)" $(BUILD) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && cpack -G DEB

# The statically linked door, made of the same objects as build/zembrol:
# one file to copy onto another distribution (README, "Installing it").
static: all
	cmake --build $(BUILD) -j $(JOBS) --target zembrol_static
	@echo "static door: $(BUILD)/static/zembrol"

# The build folder is configured again first, so that one configured
# before libbenchmark-dev came finds the library.
bench: all
	@cmake $(BUILD) >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target zembrol_bench
	./bench/figures.sh $(BUILD)

# The pictures, and with them the cells each shows (NAME.screen), which
# .ci/run compares with those the door shows then (scripts/pictures).
pictures: all
	cmake --build $(BUILD) -j $(JOBS) --target zembrol_pictures
	scripts/pictures $(BUILD)

# The code above the Linux host, built for Windows (windows/CMakeLists.txt
# says what is left out and why), and its unit tests run under wine in a
# WINEPREFIX of their own that is removed afterwards: no display needed.
WINDOWS_BUILD ?= build-windows
windows:
	@$(INSTALL_DEPS) $(DEPS_GROUPS)
	@test -f $(WINDOWS_BUILD)/CMakeCache.txt || cmake -S windows \
	  -B $(WINDOWS_BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/windows/mingw-w64.cmake \
	  -DCMAKE_COMPILE_WARNING_AS_ERROR=$(WERROR)
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)

windows-test: windows
	@export WINEPREFIX=$$(mktemp -d) WINEDEBUG=-all \
	  WINEDLLOVERRIDES="mscoree,mshtml="; status=0; \
	wine $(WINDOWS_BUILD)/unit_tests.exe --gtest_brief=1 || status=$$?; \
	wineserver -k >/dev/null 2>&1; wineserver -w >/dev/null 2>&1; \
	rm -rf "$$WINEPREFIX"; exit $$status

format:
	@$(INSTALL_DEPS) format
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD)
