# Thin wrapper around CMake.
#   make        builds build/zembrol
#   make test   builds and runs every test
#   make demo   runs the door on a scratch copy of example/
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
SANITIZE ?= OFF
WERROR ?= OFF
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all configure test demo format clean bench

all: configure
	cmake --build $(BUILD) -j $(JOBS)

# The settings a build folder was configured with are kept beside its cache;
# when they change (another SANITIZE or BUILD_TYPE on the same BUILD), CMake
# configures the folder again with the new ones.
SETTINGS := BUILD_TYPE=$(BUILD_TYPE) SANITIZE=$(SANITIZE) WERROR=$(WERROR) CMAKE_FLAGS=$(CMAKE_FLAGS)

configure:
	@if [ ! -f $(BUILD)/CMakeCache.txt ] || \
	    [ "$$(cat $(BUILD)/make-settings 2>/dev/null)" != "$(SETTINGS)" ]; then \
	  cmake -S . -B $(BUILD) \
	    -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DZEMBROL_SANITIZE=$(SANITIZE) \
	    -DCMAKE_COMPILE_WARNING_AS_ERROR=$(WERROR) $(CMAKE_FLAGS) && \
	  echo "$(SETTINGS)" > $(BUILD)/make-settings; \
	fi

test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

demo: all
	./example/demo.sh $(BUILD)/zembrol

bench: all
	./bench/figures.sh $(BUILD)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD)
