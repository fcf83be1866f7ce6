// A worker thread of the RendererPool: one engine instance that draws text after text. It posts
// { ready: true } once its engine is up, then one result of drawText for every job it is sent.
import { parentPort, workerData } from "node:worker_threads";
import { createEngine, drawText } from "./EngineDrawing.mjs";

const engine = await createEngine(workerData.compiled);
parentPort.on("message", (job) => parentPort.postMessage(drawText(engine, job.text, job.range)));
parentPort.postMessage({ ready: true });
