# The two set-up commands are `make run` and `make test`; both install what is
# missing first (scripts/deps).
BUILD      ?= build
BUILD_ASAN ?= build-asan
BUILD_TSAN ?= build-tsan
BUILD_FUZZ ?= build-fuzz
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja

.PHONY: all deps build test run asan tsan fuzz format clean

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
TSAN_TARGETS ?= medidor_concorrencia_test manager_test sonda_consultas_test
tsan: deps
	@cmake -S . -B $(BUILD_TSAN) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DZN_TSAN=ON -DZN_BENCH=OFF >/dev/null
	@cmake --build $(BUILD_TSAN) -j $(JOBS) --target $(TSAN_TARGETS)
	@ctest --test-dir $(BUILD_TSAN) --output-on-failure -j $(JOBS) -L concurrency --no-tests=error

# The libFuzzer targets, built with clang and the address and undefined-
# behaviour sanitizers, each run for FUZZ_SECONDS from its seed corpus
# (fuzz/corpus/<target>) plus what earlier runs found ($(BUILD_FUZZ)/corpus).
# Inputs that crash are kept in $(BUILD_FUZZ)/crashes.
FUZZ_SECONDS ?= 30
FUZZ_TARGETS ?= fuzz_claude fuzz_antigravity fuzz_codex fuzz_claude_tokens fuzz_codex_tokens fuzz_tela fuzz_scrollback
fuzz: deps
	@cmake -S . -B $(BUILD_FUZZ) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DZN_FUZZ=ON -DZN_TESTS=OFF -DZN_BENCH=OFF >/dev/null
	@cmake --build $(BUILD_FUZZ) -j $(JOBS) --target $(FUZZ_TARGETS)
	@mkdir -p $(BUILD_FUZZ)/crashes
	@for t in $(FUZZ_TARGETS); do \
	  echo "== $$t ($(FUZZ_SECONDS) s)"; \
	  mkdir -p $(BUILD_FUZZ)/corpus/$$t; \
	  $(BUILD_FUZZ)/fuzz/$$t -max_total_time=$(FUZZ_SECONDS) -timeout=10 -print_final_stats=1 \
	    -artifact_prefix=$(BUILD_FUZZ)/crashes/$$t- $(BUILD_FUZZ)/corpus/$$t fuzz/corpus/$$t \
	    >$(BUILD_FUZZ)/$$t.log 2>&1; rc=$$?; \
	  grep -E '^stat::(number_of_executed_units|peak_rss_mb)' $(BUILD_FUZZ)/$$t.log; \
	  if [ $$rc -ne 0 ]; then tail -n 40 $(BUILD_FUZZ)/$$t.log; exit 1; fi; \
	done

format:
	@git ls-files '*.cpp' '*.hpp' '*.h' '*.c' | xargs clang-format -i

clean:
	@rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_TSAN) $(BUILD_FUZZ)
