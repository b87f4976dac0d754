// What the run bar and the warnings under the queue show, from the window's store, the queue's
// page total and the core's price estimate.

import type { PriceEstimateArgs } from "../bootstrap/commands";
import type { PageTotals } from "../images/pageTotals";
import { useAppState } from "../state/store";
import type { Settings, TestRunCalibration } from "../state/types";
import { blockerText, firstBlocker, readinessWarnings, type ReadinessInput } from "./readiness";
import { batchModeInForce, modelsInUse, startBadge, startLabel, startTooltip } from "./runBarRules";
import type { RunBarProps } from "./RunBar";
import { startBatchSend, startLiveRun, startTestRun } from "./startRun";
import { offersTestRun } from "./testRunQueue";
import { usePriceEstimate } from "./usePriceEstimate";

export interface RunControls {
  bar: RunBarProps;
  warnings: string[];
}

function readinessOf(settings: Settings, fileCount: number, hasWorkingFolder: boolean): ReadinessInput {
  const provider = settings.selectedProvider;
  return {
    fileCount,
    provider,
    apiKey: settings.providers[provider]?.apiKey ?? "",
    hasWorkingFolder,
    baseUrl: settings.providers.local?.baseUrl ?? "",
  };
}

function locale(): string | undefined {
  return typeof navigator === "undefined" ? undefined : navigator.language;
}

interface EstimateInput {
  provider: string;
  models: string[];
  fileCount: number;
  totals: PageTotals;
  batchMode: boolean;
  calibration: TestRunCalibration | null;
}

function estimateQuestion({ provider, models, fileCount, totals, batchMode, calibration }: EstimateInput): PriceEstimateArgs | null {
  if (fileCount === 0 || totals.counting || models.length === 0) return null;
  return {
    provider,
    models,
    pages: totals.pages,
    batchMode,
    calibration: calibration ? { provider: calibration.provider, models: calibration.models, costPerPage: calibration.costPerPage } : null,
    locale: locale(),
  };
}

export function useRunControls(totals: PageTotals): RunControls {
  const settings = useAppState((state) => state.settings);
  const fileCount = useAppState((state) => state.files.length);
  const hasWorkingFolder = useAppState((state) => state.hasWorkingDirectory);
  const calibration = useAppState((state) => state.testRunCalibration);
  const provider = settings.selectedProvider;
  const batchMode = batchModeInForce(provider, settings.runMode);
  const models = modelsInUse(settings.selectedModels, settings.providers[provider]?.primaryModel.model ?? "");
  const estimate = usePriceEstimate(estimateQuestion({ provider, models, fileCount, totals, batchMode, calibration }));

  const readiness = readinessOf(settings, fileCount, hasWorkingFolder);
  const blocker = firstBlocker(readiness);
  const ready = blocker === null;
  const badge =
    fileCount === 0
      ? null
      : startBadge({ pages: totals.pages, modelCount: models.length, counting: totals.counting, estimate: estimate?.badge ?? null, locale: locale() });

  return {
    bar: {
      batchMode,
      test: {
        shown: offersTestRun(fileCount, totals.pages),
        enabled: ready && !totals.counting,
        start: () => {
          if (ready && !totals.counting) void startTestRun(totals.pages);
        },
      },
      start: {
        label: startLabel(batchMode),
        badge,
        tooltip: startTooltip(blocker && blockerText(blocker), batchMode, totals.counting ? null : estimate?.explanation ?? null),
        ready,
        start: () => void (batchMode ? startBatchSend() : startLiveRun()),
      },
    },
    warnings: readinessWarnings(readiness),
  };
}
