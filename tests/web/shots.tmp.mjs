import { writeFileSync } from 'node:fs';
import { launch, serve, run } from './support.mjs';
const server = await serve(process.env.SITE);
const browser = await launch();
for (const [scene, name] of [['TitleScene', 'title'], ['GameScene', 'wall']]) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true });
  await page.goto(server.address + `?save=s&scene=${scene}`, { waitUntil: 'load' });
  await page.evaluate(() => window.witchroom.ready);
  await new Promise((r) => setTimeout(r, 500));
  console.log(await run(page, `screenshot /tmp/${name}.png`));
  const bytes = await page.evaluate((n) => Array.from(Module.FS.readFile(`/tmp/${n}.png`)), name);
  writeFileSync(`/tmp/pic-shots/${process.env.TAG}_${name}.png`, Buffer.from(bytes));
  await page.screenshot({ path: `/tmp/pic-shots/${process.env.TAG}_${name}_canvas.png` });
  await context.close();
}
await browser.close(); server.close();
