# The two set-up commands are `make run` and `make test`; both install what is
# missing first (scripts/deps).
BUILD      ?= build
BUILD_ASAN ?= build-asan
BUILD_TSAN ?= build-tsan
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja

.PHONY: all deps build test run asan tsan format clean

all: build

deps:
	@scripts/deps

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Starts the desktop meter (tray icon and popup). Without a display there is
# no desktop to show it on: one full refresh is printed instead.
run: build
	@if [ -n "$$DISPLAY" ] || [ -n "$$WAYLAND_DISPLAY" ]; then \
	  exec $(BUILD)/app/medidor/varnel-medidor; \
	else \
	  echo "make run: no display (DISPLAY and WAYLAND_DISPLAY are unset): the desktop meter needs one;"; \
	  echo "make run: printing zn-usage status instead."; \
	  exec $(BUILD)/app/cli/zn-usage status; \
	fi

# Unit tests under the address and undefined-behaviour sanitizers.
asan: deps
	@cmake -S . -B $(BUILD_ASAN) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DZN_SANITIZE=ON -DZN_BENCH=OFF >/dev/null
	@cmake --build $(BUILD_ASAN) -j $(JOBS)
	@ctest --test-dir $(BUILD_ASAN) --output-on-failure -j $(JOBS) -L unit --no-tests=error

# The concurrency tests under the thread sanitizer (only their targets are built).
TSAN_TARGETS ?= medidor_concorrencia_test manager_test
tsan: deps
	@cmake -S . -B $(BUILD_TSAN) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DZN_TSAN=ON -DZN_BENCH=OFF >/dev/null
	@cmake --build $(BUILD_TSAN) -j $(JOBS) --target $(TSAN_TARGETS)
	@ctest --test-dir $(BUILD_TSAN) --output-on-failure -j $(JOBS) -L concurrency --no-tests=error

format:
	@git ls-files '*.cpp' '*.hpp' '*.h' '*.c' | xargs clang-format -i

clean:
	@rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_TSAN)
