// Checks glTF files (.gltf with its .bin files, or .glb) with the Khronos validator.
// Usage: node validate.js FILE... ; prints every message of severity error or warning, and
// exits 1 if any file has an error.
'use strict';
const fs = require('fs');
const path = require('path');
const validator = require('gltf-validator');

const severities = ['Error', 'Warning', 'Info', 'Hint'];

async function check(file) {
  const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)), {
    uri: path.basename(file),
    maxIssues: 0,
    externalResourceFunction: (uri) =>
      fs.promises.readFile(path.resolve(path.dirname(file), decodeURIComponent(uri))).then((b) => new Uint8Array(b)),
  });
  const issues = report.issues;
  for (const m of issues.messages) {
    if (m.severity > 1) continue;
    console.log(`${file}: ${severities[m.severity]} ${m.code} at ${m.pointer || m.offset || ''}: ${m.message}`);
  }
  console.log(`${file}: ${issues.numErrors} errors, ${issues.numWarnings} warnings, ${issues.numInfos} infos, ${issues.numHints} hints`);
  return issues.numErrors;
}

(async () => {
  let errors = 0;
  for (const file of process.argv.slice(2)) {
    try {
      errors += await check(file);
    } catch (e) {
      console.log(`${file}: cannot be validated: ${e.message || e}`);
      errors += 1;
    }
  }
  process.exit(errors > 0 ? 1 : 0);
})();
